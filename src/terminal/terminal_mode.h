// Terminal mode: the program as a plain terminal on the open COM port.
//
// Principles of operation. TERM opens the terminal window once (the top 24
// screen rows, light green on black), draws the status line on the bottom
// row and loops. Each round takes every byte already received and shows it
// (and captures it), then serves one waiting key: ESC opens the "\ndt> "
// prompt, whose line goes to the dispatcher with the window in light cyan;
// End sends a break; other extended keys are dropped; every other key goes
// to the target unechoed (ctrl-C too). When nothing came and no key waits the
// loop blocks in the host until either arrives, so an idle terminal costs no
// CPU; the screen is brought up to date before that wait and every few
// milliseconds during a flood.
//
// While terminal mode runs ctrl-backslash is the ctrl-break: it abandons the
// loop or a command run from the prompt, and the shell comes back into
// terminal mode from its restart point. ZAV (at the prompt) leaves.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// TERM: enters terminal mode and runs it until ZAV. 1 after ZAV; 0 (back in
// command mode, with a message) when the screen cannot show terminal mode.
int16_t TermCommand(Zav& zav);
// ZAV: leaves terminal mode; the whole screen is cleared. Returns 1.
int16_t ZavCommand(Zav& zav);
// CLS: the terminal window's interior in terminal mode (the status line
// stays), else the whole screen. Returns 1.
int16_t ClsCommand(Zav& zav);
// DEBUG: switches the hexadecimal display of received control bytes.
int16_t DebugCommand(Zav& zav);

}  // namespace zav
