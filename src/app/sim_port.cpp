/*
 * Parses the sim options, then opens the simulated device on the host; a parse failure returns
 * nullptr before any opening.
 */
#include "app/sim_port.h"

#include "sim/sim_options.h"
#include "sim/sim_serial_device.h"

namespace zav {

std::unique_ptr<SerialDevice> OpenSimPort(Zav& zav, const std::string& options,
                                          std::string& error) {
  SimOptions parsed;
  if (!ParseSimOptions(options, parsed, error)) return nullptr;
  return SimSerialDevice::Open(zav.host, parsed, error);
}

}  // namespace zav
