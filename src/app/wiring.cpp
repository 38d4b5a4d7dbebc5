#include "app/wiring.h"

namespace zav {

void WireSeams(Zav& zav) { (void)zav; }

}  // namespace zav
