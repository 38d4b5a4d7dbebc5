// The escape sequences that hand the terminal to the screen of cells and back.
//
// The cells are shown on the terminal's alternate screen: terminal mode
// repaints a fixed grid and has no use for scrollback, and leaving the
// alternate screen gives the user back the lines that were there before,
// whatever state the cells were in. Automatic wrapping is switched off while
// the cells are shown, so writing the bottom-right cell never scrolls.
//
// Leaving (on ZAV, on exit and on a fatal signal) resets the colours, shows
// the cursor and switches wrapping back on before returning to the normal
// screen. Before a child program the terminal stays on the alternate screen
// (the child starts below what the program wrote there, as it did on the PC)
// but gets the same sane colours, cursor and wrapping.
#pragma once

namespace zav {

inline constexpr char kEnterCellScreen[] = "\x1b[?1049h\x1b[?7l";
inline constexpr char kSaneLineOutput[] = "\x1b[0m\x1b[?25h\x1b[?7h";
inline constexpr char kLeaveCellScreen[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

}  // namespace zav
