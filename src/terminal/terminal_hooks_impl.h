// What terminal mode offers the layers below it (the console, the main loop,
// EXIT and DOS): the implementation of TerminalHooks that the wiring installs.
#pragma once

#include <memory>

#include "context/terminal_hooks.h"

namespace zav {

std::unique_ptr<TerminalHooks> MakeTerminalHooks();

}  // namespace zav
