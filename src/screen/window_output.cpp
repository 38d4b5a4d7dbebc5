// Bytes into the current window.
//
// WindowPutChars is the hot path of terminal mode: a flood of received text
// arrives here. It writes a run of plain characters straight into the cells
// of one screen row, keeping the cursor in locals, and falls back to the
// byte-by-byte rules only for control bytes and line ends. The hardware
// cursor is placed once at the end: it ends where byte-by-byte writing
// would have left it, since the bytes that do not move it (the bell and the
// ignored ones) do not move the window's cursor either.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "screen/text_window.h"
#include "screen/window_geometry.h"

namespace zav {

namespace {

constexpr uint8_t kBell = 0x07;

bool IsPlain(uint8_t byte) {
  return byte >= 0x20 && byte != 0x7F;
}

// Column 1 of the next line; below the last line the interior scrolls up.
void NewLine(ScreenState& screen) {
  screen.cursorColumn = 1;
  if (screen.cursorRow + 1u < screen.height) {
    ++screen.cursorRow;
    return;
  }
  screen.video->ScrollUp(
      static_cast<uint8_t>(screen.regionTop + 1), static_cast<uint8_t>(screen.regionLeft + 1),
      static_cast<uint8_t>(screen.regionBottom - 1), static_cast<uint8_t>(screen.regionRight - 1),
      1, static_cast<uint8_t>(screen.currentAttribute));
  screen.cursorRow = static_cast<uint16_t>(screen.height - 1);
}

void PutPlain(ScreenState& screen, uint8_t byte) {
  screen.video->Put(ScreenRow(screen, screen.cursorRow), ScreenColumn(screen, screen.cursorColumn),
                    byte, static_cast<uint8_t>(screen.currentAttribute));
  if (screen.cursorColumn + 1u < screen.width) {
    ++screen.cursorColumn;
  } else {
    NewLine(screen);
  }
}

// A control byte; true when it moved (or may have moved) the cursor.
bool PutControl(ScreenState& screen, uint8_t byte) {
  switch (byte) {
    case kBell:
      screen.video->RingBell();
      return false;
    case 0x08:
      if (static_cast<uint16_t>(screen.cursorColumn - 1) != 0) --screen.cursorColumn;
      return true;
    case 0x09: {
      uint8_t stop = static_cast<uint8_t>((screen.cursorColumn | 7) + 1);
      if (stop < screen.width) {
        screen.cursorColumn = stop;
      } else {
        NewLine(screen);
      }
      return true;
    }
    case 0x0A:
    case 0x0B:
    case 0x0C:
      NewLine(screen);
      return true;
    case 0x0D:
      screen.cursorColumn = 1;
      return true;
    default:
      return false;  // the other control bytes and 7Fh
  }
}

// Plain characters from `bytes` up to `end` while they fit on the cursor's
// line; returns where it stopped. The cursor is left as PutPlain would.
const uint8_t* PutPlainRun(ScreenState& screen, const uint8_t* bytes, const uint8_t* end) {
  const unsigned column = screen.cursorColumn;
  // Cells up to and including the last interior column; a cursor beyond it
  // still writes one character before the new line.
  size_t room = screen.width > column ? screen.width - column : 1;
  size_t limit = std::min(room, static_cast<size_t>(end - bytes));
  size_t count = 0;
  while (count < limit && IsPlain(bytes[count])) ++count;
  VideoMemory& video = *screen.video;
  uint8_t row = ScreenRow(screen, screen.cursorRow);
  if (row < video.Rows()) {
    VideoCell* cells = video.Row(row);
    const uint8_t attribute = static_cast<uint8_t>(screen.currentAttribute);
    const unsigned first = ScreenColumn(screen, screen.cursorColumn);
    if (first + count <= std::min<unsigned>(video.Columns(), 256)) {
      for (size_t i = 0; i < count; ++i) cells[first + i] = {bytes[i], attribute};
    } else {
      // Off the right edge, or past column 255 where positions wrap to 0.
      for (size_t i = 0; i < count; ++i) {
        uint8_t at = static_cast<uint8_t>(first + i);
        if (at < video.Columns()) cells[at] = {bytes[i], attribute};
      }
    }
  }
  if (column + count < screen.width) {
    screen.cursorColumn = static_cast<uint16_t>(column + count);
  } else {
    NewLine(screen);
  }
  return bytes + count;
}

}  // namespace

void WindowPutChar(Zav& zav, uint8_t byte) {
  ScreenState& screen = zav.screen;
  if (screen.currentWindow == 0) return;
  if (IsPlain(byte)) {
    PutPlain(screen, byte);
  } else if (!PutControl(screen, byte)) {
    return;
  }
  PlaceHardwareCursor(screen);
}

void WindowPutChars(Zav& zav, const uint8_t* bytes, size_t count) {
  ScreenState& screen = zav.screen;
  if (screen.currentWindow == 0) return;
  const uint8_t* end = bytes + count;
  bool moved = false;
  while (bytes < end) {
    if (IsPlain(*bytes)) {
      bytes = PutPlainRun(screen, bytes, end);
      moved = true;
    } else {
      moved |= PutControl(screen, *bytes++);
    }
  }
  if (moved) PlaceHardwareCursor(screen);
}

int WindowPrintf(Zav& zav, const char* format, ...) {
  if (zav.screen.currentWindow == 0) return 0;
  char text[512];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0) return 0;
  if (length >= static_cast<int>(sizeof text)) length = sizeof text - 1;
  WindowPutChars(zav, reinterpret_cast<const uint8_t*>(text), static_cast<size_t>(length));
  return length;
}

}  // namespace zav
