// Connects the layers: fills the context's seams (the calls that a lower layer
// makes into a higher one) with the implementations of the higher layers.
#pragma once

#include "context/zav.h"

namespace zav {

void WireSeams(Zav& zav);

}  // namespace zav
