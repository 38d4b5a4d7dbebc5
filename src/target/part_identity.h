// Identifying the part and its loader version from the loader's sign-on.
#pragma once

#include <cstdint>

#include "context/target_info.h"

namespace zav {

// Sets `partModel` and `loaderVersion` of `target` from the sign-on `text`
// (both -1 when not found). The model is the character after the family
// marker "QZ830" (its code minus that of "0"); the version is the "d1.d2"
// after the first "VER" word ("VERSION 2.2" gives 22). Returns 1 when both
// are at least 0, else 0. Prints nothing.
int16_t IdentifyPart(TargetInfo& target, const char* text);

}  // namespace zav
