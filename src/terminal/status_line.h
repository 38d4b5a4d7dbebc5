// The status line of terminal mode: 80 cells on the bottom screen row, light
// cyan on blue, written straight to the screen (not into any window):
//   "    Com:1    Speed:    9600    Dtr:ON     Capture:OFF    Free Memory: 640K"
#pragma once

#include <array>
#include <string>

#include "context/zav.h"
#include "platform/video_memory.h"

namespace zav {

inline constexpr uint8_t kStatusLineAttribute = 0x1B;
inline constexpr int16_t kStatusLineRow = 24;  // the bottom row of the 80x25 screen
inline constexpr size_t kStatusLineWidth = 80;

// The status text: the open port's number, speed and DTR, whether capture is
// on and the free capture space.
std::string StatusLineText(const Zav& zav);

// The text laid into 80 cells: blanks after its end, cut at 80, all 1Bh.
std::array<VideoCell, kStatusLineWidth> StatusLineCells(const std::string& text);

// Writes the status line afresh.
void DrawStatusLine(Zav& zav);

}  // namespace zav
