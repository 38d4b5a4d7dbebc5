// The drawing steps of the window layer: frames, blanked rectangles, the
// opening animation and the saving of the cells under a window. All of them
// clip to the screen, so a window's frame may lie off it.
#pragma once

#include <cstdint>
#include <vector>

#include "context/screen_state.h"
#include "platform/video_memory.h"

namespace zav {

// The corners of a window's frame lines (screen rows and columns).
struct WindowBox {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
  bool operator==(const WindowBox&) const = default;
};

// One row of the frame table: code-page-437 characters.
struct FrameCharacters {
  uint8_t topLeft;
  uint8_t horizontal;
  uint8_t topRight;
  uint8_t vertical;
  uint8_t bottomLeft;
  uint8_t bottomRight;
};

// The frame characters of a style (16-20 as 0-4; others as 0, no frame).
const FrameCharacters& FrameCharactersOf(FrameStyle style);

// Draws the frame lines of `box` in `attribute`.
void DrawFrame(VideoMemory& video, const WindowBox& box, FrameStyle style, uint8_t attribute);

// Blanks the interior of `box` (inside its frame lines) in `attribute`.
void BlankInterior(VideoMemory& video, const WindowBox& box, uint8_t attribute);

// The boxes the opening animation draws for a window of `final` corners,
// growing from its centre by a line at top and bottom and two columns at each
// side per step; the last is `final` itself.
std::vector<WindowBox> OpeningBoxes(const WindowBox& final);

// Draws each box of OpeningBoxes with its interior blanked.
void AnimateOpening(VideoMemory& video, const WindowBox& final, FrameStyle style,
                    uint8_t attribute);

// The cells of the rectangle `box` (frame included) that lie on the screen,
// row by row.
std::vector<VideoCell> SaveCells(const VideoMemory& video, const WindowBox& box);

}  // namespace zav
