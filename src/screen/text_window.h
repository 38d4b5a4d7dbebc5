// Text windows over the host's video cells: the screen of terminal mode.
//
// Principles of operation. The layer keeps a table of framed windows
// (`ScreenState`, held by the `Zav` context) and writes into the current one:
// formatted text, single bytes with control-byte handling and scrolling, and
// an echoed line of keyboard input. It works only on the host's cells
// (`Host::Video`); the host's renderer brings the real terminal up to date, so
// nothing here writes escape sequences. Windows are never closed: the program
// opens one, the terminal window, and keeps it for the run.
//
// Typical use (terminal mode):
//   InitVideo(zav);
//   if (std::string problem = TerminalModeScreenProblem(zav); !problem.empty()) ... refuse
//   zav.host.ShowVideo(true);
//   uint16_t w = OpenWindow(zav, -1, -1, 24, 80, 10, 0, FRAME_AT_ONCE + FRAME_NONE);
//   ClearWindow(zav, w);
//   WindowPrintf(zav, "...");  WindowPutChars(zav, bytes, count);
//   PutScreenCells(zav, 24, 0, statusCells);
//   ... zav.host.RefreshVideo() after each round of a busy loop ...
//   zav.host.ShowVideo(false);  // leaving terminal mode, before clearing the line screen
//
// Numbers: window numbers 1-49 (0 = none); results 1 done / 0 refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "context/screen_state.h"
#include "context/zav.h"

namespace zav {

// Takes the screen from the host once per run (later calls do nothing): its
// size (at least 80x25) and its cursor.
void InitVideo(Zav& zav);

// Why terminal mode cannot have its screen now, as a message in the system's
// style (three leading blanks, no newline), or "" when it can: keys and output
// must be a terminal of at least 80x25 characters.
std::string TerminalModeScreenProblem(Zav& zav);

// Opens a window with frame lines at the given screen rows and columns (they
// may lie off the screen), text in background x 16 + foreground, and frame
// `style`; makes it current with its cursor at (1, 1). Returns its number, or
// 0 when refused (bottom - top < 2, or all 49 windows open); then nothing is
// drawn. The cells under it are saved. Runs InitVideo if nothing did yet.
uint16_t OpenWindow(Zav& zav, int16_t top, int16_t left, int16_t bottom, int16_t right,
                    uint8_t foreground, uint8_t background, FrameStyle style);

// Makes `window` current (keeping the old one's cursor in its record).
// 1 when `window` is current afterwards (also 0 with no window current), else 0.
int16_t SelectWindow(Zav& zav, uint16_t window);

// The window's text colours from now on (its frame attribute stays); also
// the colours in force when it is current. Nothing for a window not open.
void SetWindowColours(Zav& zav, uint16_t window, uint8_t foreground, uint8_t background);

// Selects `window`, blanks its interior in its colours and puts its cursor
// on the first interior cell. 1 done, 0 for a window not open.
int16_t ClearWindow(Zav& zav, uint16_t window);

// Selects `window` and puts its cursor at (row, column) counted from the
// frame corner, not limited to the interior. 1 done, 0 for a window not open.
int16_t SetWindowCursor(Zav& zav, uint16_t window, uint16_t row, uint16_t column);

// Writes one byte into the current window at its cursor:
//   07h      the bell; the cursor stays
//   08h      back one column unless at column 1; nothing erased
//   09h      to the next tab stop (columns 8, 16, ...), or a new line
//   0Ah-0Ch  new line: column 1 of the next line, scrolling the interior up
//            one line (blank in the current colours) below the last
//   0Dh      column 1
//   20h-7Eh, 80h-FFh  the character in the current colours, then the next
//            column, or a new line after the last interior column
//   other control bytes and 7Fh are ignored.
// Nothing happens without a current window.
void WindowPutChar(Zav& zav, uint8_t byte);

// The same as WindowPutChar on each byte in turn, faster for long runs of
// plain characters (a flood of received text).
void WindowPutChars(Zav& zav, const uint8_t* bytes, size_t count);

// Formats as snprintf into a 512-byte buffer and writes the text with
// WindowPutChar. Text beyond 511 characters is cut off. Returns the number of
// characters written (0 without a current window).
int WindowPrintf(Zav& zav, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Reads a line into `buffer` (which holds `maximum` + 1 bytes) from the
// keyboard, echoing it in the current window. What `buffer` holds already is
// written first and kept. Space to 'z' (20h-7Ah) are taken; backspace takes
// the last character back; any other key, and any key once `maximum`
// characters are there, sounds the bell. Ends at Enter with 1; returns 0 at
// once, the buffer unchanged, without a current window. The buffer is a
// terminated string at every moment (so after a ctrl-break too).
int16_t WindowReadLine(Zav& zav, char* buffer, uint16_t maximum);

// Copies `cells` to the screen from (row, column) rightwards, outside every
// window (the status line); what lies off the screen is left out.
void PutScreenCells(Zav& zav, int16_t row, int16_t column, std::span<const VideoCell> cells);

}  // namespace zav
