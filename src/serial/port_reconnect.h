// A port whose device went away, opened again by itself.
//
// Principles of operation. A USB serial adapter that is unplugged fails its
// device (see SerialDevice::Failure); plugged back in, it comes back under the
// same /dev/serial/by-id name (or, often, the same /dev/ttyUSBn path). A
// network serial server that went away takes connections again. Before a
// command that needs the port, the dispatcher asks for the port to be opened
// again: the device the port map names is opened afresh and gets the port's
// recorded speed, DTR and OUT1, as COM would give them.
#pragma once

#include "context/zav.h"

namespace zav {

// When the open port's device has failed: opens the device the port map
// names for the port, sets it up from the port's PortSettings, prints
// "   Com %d reopened: %s\n" (the port and the name opened) and returns true.
// False, printing nothing, when no port is open, its device works, or the
// device cannot be opened yet (the failed device then stays in place).
bool ReopenFailedPort(Zav& zav);

// When the open port's device has failed: prints
// "   Com %d device failed: %s" with its reason and returns true.
bool ReportFailedDevice(Zav& zav);

}  // namespace zav
