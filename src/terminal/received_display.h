// Showing what the target sent: into the terminal window (or, with DEBUG on,
// control bytes as two hexadecimal digits in angle brackets such as "<0D>"),
// then into the capture buffer while capture is on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "context/zav.h"

namespace zav {

// Which bytes DEBUG shows in hexadecimal: TERM shows those below 20h and
// above 7Eh; SEND only those below 20h (7Fh goes to the window, which
// ignores it).
enum class DebugRange { kControlAndDelete, kControlOnly };

// Shows and captures `count` received bytes (zero bytes already left out).
void ShowReceived(Zav& zav, const uint8_t* bytes, size_t count, DebugRange range);

// Takes everything waiting in the receive ring and shows it; true when there
// was anything.
bool ShowWaitingBytes(Zav& zav, DebugRange range);

}  // namespace zav
