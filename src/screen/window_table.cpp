/*
 * Keeps the table of framed text windows. Opening a window saves the cells beneath it, draws it
 * and makes it current; the other calls select, recolour, blank or place the cursor of an open
 * window. LoadGeometry copies the current window's corners and cursor into ScreenState, and
 * StoreCursor writes the cursor back before another window becomes current. Slot 0 stands for no
 * window.
 */
#include <cstdio>
#include <new>

#include "screen/screen_cells.h"
#include "screen/text_window.h"
#include "screen/window_geometry.h"

namespace zav {

namespace {

bool IsOpen(const ScreenState& screen, uint16_t number) {
  return number != 0 && number < kWindowTableSize && screen.windows[number].state == 1;
}

uint16_t FirstFreeWindow(const ScreenState& screen) {
  for (uint16_t number = 1; number < kWindowTableSize; ++number) {
    if (screen.windows[number].state == 0) return number;
  }
  return 0;
}

WindowBox BoxOf(const TextWindow& window) {
  return {window.top, window.left, window.bottom, window.right};
}

// Keeps the cells under a new window. Without memory for them the program
// cannot go on, as the system always did.
void SaveUnder(Zav& zav, TextWindow& window) {
  try {
    window.savedCells = SaveCells(*zav.screen.video, BoxOf(window));
  } catch (const std::bad_alloc&) {
    zav.host.WriteStdout("Insufficient memory : Windows\n");
    throw ProgramExit{1};
  }
}

void DrawNewWindow(Zav& zav, const TextWindow& window) {
  VideoMemory& video = *zav.screen.video;
  uint8_t attribute = static_cast<uint8_t>(zav.screen.currentAttribute);
  if (window.frameStyle >= FRAME_AT_ONCE) {
    DrawFrame(video, BoxOf(window), window.frameStyle - FRAME_AT_ONCE, attribute);
    BlankInterior(video, BoxOf(window), attribute);
  } else {
    AnimateOpening(video, BoxOf(window), window.frameStyle, attribute);
  }
}

}  // namespace

uint16_t OpenWindow(Zav& zav, int16_t top, int16_t left, int16_t bottom, int16_t right,
                    uint8_t foreground, uint8_t background, FrameStyle style) {
  ScreenState& screen = zav.screen;
  // A window needs at least one interior row between its frame lines. With bottom - top below 2
  // there is none, and 0 means no window was opened.
  if (bottom - top < 2) return 0;
  InitVideo(zav);
  // The outgoing window's cursor is saved before the table changes, so selecting that window later
  // puts its cursor back.
  StoreCursor(screen);
  uint16_t number = FirstFreeWindow(screen);
  if (number == 0) return 0;
  TextWindow& window = screen.windows[number];
  window.state = 1;
  window.parent = static_cast<uint8_t>(screen.currentWindow);
  screen.windows[screen.currentWindow].child = static_cast<uint8_t>(number);
  window.child = 0;
  window.top = top;
  window.left = left;
  window.bottom = bottom;
  window.right = right;
  window.cursorRow = 1;
  window.cursorColumn = 1;
  window.frameStyle = style;
  // The background goes in the high nibble and the foreground in the low one: background 1 and
  // foreground 14 give 0x1E.
  window.attribute = static_cast<uint8_t>(background * 16 + foreground);
  window.frameAttribute = window.attribute;
  // The cells are saved before anything is drawn, so they hold what lay under the window. Failing
  // memory ends the program here.
  SaveUnder(zav, window);
  screen.currentWindow = number;
  screen.currentAttribute = window.attribute;
  DrawNewWindow(zav, window);
  // SetWindowCursor goes through SelectWindow. That finds number already current and returns 1, so
  // the cursor is placed on the interior's first cell.
  SetWindowCursor(zav, number, 1, 1);
  LoadGeometry(screen, number);
  return number;
}

int16_t SelectWindow(Zav& zav, uint16_t number) {
  ScreenState& screen = zav.screen;
  StoreCursor(screen);
  if (IsOpen(screen, number) && number != screen.currentWindow) {
    // Brought to the front: it becomes current. Its cells are not drawn
    // again, since the program never covers one window with another.
    screen.currentWindow = number;
    screen.currentAttribute = screen.windows[number].attribute;
    LoadGeometry(screen, number);
  }
  // A closed or unknown number that is not current gives 0. Asking for the window that is already
  // current also gives 1.
  return screen.currentWindow == number ? 1 : 0;
}

void SetWindowColours(Zav& zav, uint16_t number, uint8_t foreground, uint8_t background) {
  ScreenState& screen = zav.screen;
  if (!IsOpen(screen, number)) return;
  uint8_t attribute = static_cast<uint8_t>(background * 16 + foreground);
  screen.windows[number].attribute = attribute;
  if (number == screen.currentWindow) screen.currentAttribute = attribute;
}

int16_t ClearWindow(Zav& zav, uint16_t number) {
  ScreenState& screen = zav.screen;
  if (SelectWindow(zav, number) == 0 || !IsOpen(screen, number)) return 0;
  TextWindow& window = screen.windows[number];
  screen.currentAttribute = window.attribute;
  BlankInterior(*screen.video, BoxOf(window), window.attribute);
  LoadGeometry(screen, number);
  window.cursorRow = window.cursorColumn = 1;
  screen.cursorRow = screen.cursorColumn = 1;
  PlaceHardwareCursor(screen);
  return 1;
}

int16_t SetWindowCursor(Zav& zav, uint16_t number, uint16_t row, uint16_t column) {
  ScreenState& screen = zav.screen;
  if (SelectWindow(zav, number) == 0 || !IsOpen(screen, number)) return 0;
  TextWindow& window = screen.windows[number];
  window.cursorRow = screen.cursorRow = row;
  window.cursorColumn = screen.cursorColumn = column;
  // Unlike PlaceHardwareCursor, this adds row and column to the window's full 16-bit corners
  // before cutting the result to 8 bits.
  screen.video->SetCursor(static_cast<uint8_t>(window.top + row),
                          static_cast<uint8_t>(window.left + column));
  return 1;
}

}  // namespace zav
