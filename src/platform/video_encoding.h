// How cells become bytes for a terminal that speaks UTF-8 and ANSI colours.
//
// Characters: code page 437 as the PC's character generator drew it, the
// control range included (01h is a smiling face, 1Ah an arrow); 00h shows
// blank, as it did on the PC's screen.
//
// Colours: the PC numbers its 16 colours blue-green-red from the low bit,
// ANSI red-green-blue, so the eight base colours are swapped about; the light
// forms (8-15) use the bright ANSI codes for the foreground and the bright
// background codes for the background (the PC's blink bit taken as a light
// background, as the VGA showed it with blinking off). Both colours are set
// in every change, so a terminal's bold or default colours never leak in.
#pragma once

#include <cstdint>
#include <string_view>

namespace zav {

// The UTF-8 form of a code-page-437 character (1 to 3 bytes).
std::string_view Cp437ToUtf8(uint8_t character);

// The Unicode code point of a code-page-437 character.
char32_t Cp437ToUnicode(uint8_t character);

// The escape sequence that selects a PC attribute's colours, such as
// "\x1b[96;44m" for 1Bh (light cyan on blue).
std::string_view AttributeToSgr(uint8_t attribute);

}  // namespace zav
