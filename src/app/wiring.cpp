#include "app/wiring.h"

#include "app/sim_port.h"
#include "serial/port_reconnect.h"
#include "target/target_preparation.h"

namespace zav {

void WireSeams(Zav& zav) {
  InstallTargetHooks(zav);
  zav.seams.openSimDevice = OpenSimPort;
  zav.seams.reopenFailedPort = ReopenFailedPort;
}

}  // namespace zav
