#include "app/wiring.h"

#include "app/sim_port.h"
#include "target/target_preparation.h"

namespace zav {

void WireSeams(Zav& zav) {
  InstallTargetHooks(zav);
  zav.seams.openSimDevice = OpenSimPort;
}

}  // namespace zav
