// Opening the simulated part for a COM port mapped to "sim" or "sim:OPTIONS".
#pragma once

#include <memory>
#include <string>

#include "context/zav.h"

namespace zav {

// A simulated part on `zav.host`, configured by `options` (the text after
// "sim:", empty for all defaults; see SimOptionsHelp). nullptr with `error`
// set when the options are bad or the state file cannot be read.
std::unique_ptr<SerialDevice> OpenSimPort(Zav& zav, const std::string& options, std::string& error);

}  // namespace zav
