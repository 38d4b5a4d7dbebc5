/*
 * Installs the target and terminal hooks and points the context's seams at the sim-port opener and
 * the port reopener.
 */
#include "app/wiring.h"

#include "app/sim_port.h"
#include "serial/port_reconnect.h"
#include "target/target_preparation.h"
#include "terminal/terminal_hooks_impl.h"

namespace zav {

void WireSeams(Zav& zav) {
  InstallTargetHooks(zav);
  zav.terminalHooks = MakeTerminalHooks();
  zav.seams.openSimDevice = OpenSimPort;
  zav.seams.reopenFailedPort = ReopenFailedPort;
}

}  // namespace zav
