// Terminal mode's own values; they keep them from one use of terminal mode
// to the next for the whole run.
#pragma once

#include <cstdint>

namespace zav {

struct TerminalState {
  int16_t terminalWindow = 0;  // the window TERM opened; 0 until the first TERM
  int16_t debugMode = 0;       // 1: received control bytes shown as "<0D>" and the like
};

}  // namespace zav
