// The programming sequence: the steps that program a part from a checked
// configuration, each done by the handler of the command that does it alone.
//
// Principles of operation. The order is fixed: unlock, clear MCON, set the
// range and the partition, load the key (model 0 with encryption), load the
// image, compare it (verify yes), set the lock (locking yes). So the key goes
// in before the image, and the lock is set only after the image has been
// loaded and compared. Each step is announced, its arguments are put into
// zav.args, and the first step whose handler gives 0 ends the sequence with a
// message; the steps before it have taken effect in the part. The steps are
// called directly: no wake-up or register read happens between them.
#pragma once

#include <cstdint>
#include <string>

#include "context/zav.h"
#include "program/config_table.h"

namespace zav {

// "\n   Unable to %s in Target Device. Aborting." with `wording`; gives 0.
int16_t ReportStepFailure(Zav& zav, const char* wording);

// Runs the sequence for `hexName` with the values of `table` (every one set).
// Returns 1 when every step ran, 0 when one failed.
int16_t RunProgrammingSequence(Zav& zav, const ConfigTable& table, const std::string& hexName);

}  // namespace zav
