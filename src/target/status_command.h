// STATUS: the port, the part and its memory layout at a glance.
//
// It runs after the target preparation, so the TargetInfo mirror is fresh;
// it sends nothing and only formats what the last register read brought.
#pragma once

#include <cstdint>
#include <string>

#include "context/zav.h"

namespace zav {

// STATUS: the port line, the part line and the memory layout with its
// cautions, from the mirror. Sends nothing. Returns 1.
int16_t StatusCommand(Zav& zav);

// The STATUS text for `zav`'s mirror and open port (what StatusCommand prints).
std::string FormatStatus(const Zav& zav);

}  // namespace zav
