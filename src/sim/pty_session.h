// Serving a simulated part on a pseudo-terminal (the zav-sim program).
//
// Principles of operation. The loop runs the line in real time: it reads what
// the terminal program wrote to the slave, no further ahead of the line than
// a UART's sender would be (50 ms), and hands it to the line stamped with the
// time it was read, runs the line up to now, writes every byte that
// reached the host end to the master, and then sleeps in poll until the next
// event of the line, new input, or (while the slave's buffer is full) room
// to write. The line's speed follows the speed the terminal program set on
// the slave (9600 baud when it cannot be read). A pty carries no break, so the
// part should be made with `bareCrRestarts`.
#pragma once

#include <functional>
#include <string>

#include "platform/pty_server.h"
#include "sim/sim_line.h"
#include "sim/sim_state_file.h"

namespace zav {

// Runs until the server is asked to stop. `keeper` (may be null) saves the
// part's state after changes; its failures go to `warn` and the loop goes on.
// False with `error` set when the pty itself failed.
bool ServeSimOnPty(PtyServer& pty, SimLine& line, SimStateKeeper* keeper,
                   const std::function<void(const std::string&)>& warn, std::string& error);

// The divisor that gives `baud` most nearly; 12 (9600 baud) for 0.
uint16_t DivisorForBaud(uint32_t baud);

}  // namespace zav
