// HELP: what the command table holds.
//
// Principles of operation. Everything HELP shows comes from the rows of
// zav.commandTable: the listing shows the names in six columns with the
// letters that must be typed in capitals; an entry shows a row's name, usage
// and help paragraph, wrapped at the first blank after 55 characters and at
// each 08h byte of the paragraph (forced lines of the paragraph's own lists).
// MODEM and OUT1 are hidden from all three forms.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// HELP [command_name | *]. Returns 1 in every case.
int16_t HelpCommand(Zav& zav);

// Prints the entry of `row`: the name line, the usage line and the wrapped help
// paragraph, each line ended by a newline. Returns the number of lines.
int16_t ShowCommandEntry(Zav& zav, const CommandEntry& row);

}  // namespace zav
