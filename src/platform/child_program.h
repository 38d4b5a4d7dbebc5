// Running a child program and waiting for it, as DOS's EXEC did.
//
// Principles of operation. The program is started with posix_spawnp (no
// shell reads a command string: the name is the whole command, with no
// arguments) and this process's environment. While it runs, SIGINT and
// SIGQUIT are ignored here, so a ctrl-C or ctrl-\ typed at the terminal
// reaches the child alone; the child gets the default disposition of SIGINT,
// SIGQUIT, SIGTSTP and SIGPIPE and an empty signal mask whatever this process
// had. The caller puts the terminal into the mode the child expects.
#pragma once

#include <string>

#include "platform/host.h"

namespace zav {

// Runs `program` and blocks until it ends; SIGINT and SIGQUIT are ignored
// meanwhile and their dispositions put back afterwards.
ChildResult SpawnAndWait(const std::string& program);

}  // namespace zav
