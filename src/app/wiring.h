// Connects the layers: installs in the context the implementations of the
// interfaces through which a lower layer calls a higher one (the target hooks;
// the terminal hooks once terminal mode is built) and fills its seams.
#pragma once

#include "context/zav.h"

namespace zav {

void WireSeams(Zav& zav);

}  // namespace zav
