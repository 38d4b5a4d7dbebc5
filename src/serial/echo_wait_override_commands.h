// Small commands that act on the open port: ECHO, WAIT and OVERRIDE.
#pragma once

#include <cstdint>
#include <string>

#include "context/zav.h"

namespace zav {

// ECHO text: sends the text of the raw line (with its escapes, and with the
// line's own newline), waits 6 ticks and shows what has arrived. Returns 1.
//
// The text starts right after the line's first blank. A line without a blank
// (the command word followed at once by a tab, a comma or a quote) starts it
// right after its first separator of the tokenizer (tab, CR, LF, form feed,
// comma or quote): "echo,hi", "echo\thi" and "echo\"hi" send "hi". As with
// leading blanks, a leading tab is the first separator, so "\techo,hi" sends
// "echo,hi".
// Escapes: \n sends CR; a backslash and one to three octal digits send their
// value AND 7Fh; a backslash before anything else is sent as it is.
int16_t EchoCommand(Zav& zav);

// The bytes ECHO sends for `text` (everything after the start of the text).
std::string EchoBytes(const char* text);

// Where ECHO's text begins in `rawLine` (see EchoCommand).
const char* EchoTextStart(const char* rawLine);

// WAIT n: waits n ticks (1-16536, read as a decimal number kept to signed 16
// bits), ended early by a key, which is used up. 1, or 0 after
// "   Delay must be from 1 to 16536 units.\n".
int16_t WaitCommand(Zav& zav);

// OVERRIDE [ON|OFF]: sets, clears or toggles dtrOverride (the dispatcher's DTR
// check is skipped while it is 1). Returns 1.
int16_t OverrideCommand(Zav& zav);

}  // namespace zav
