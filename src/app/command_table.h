// The command table: every command of the shell, one row each.
#pragma once

#include <span>

#include "context/command_entry.h"

namespace zav {

// The 52 rows in their fixed order (which HELP's listing and the abbreviations
// show), followed by a terminating row whose name is empty.
std::span<const CommandEntry> CommandTable();

}  // namespace zav
