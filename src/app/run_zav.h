// The whole program on a given host.
#pragma once

#include "platform/host.h"

namespace zav {

// Builds the context with the command table and the layers' hooks and seams, runs the
// shell and returns the exit status. argv[1], when given, names a start-up script.
int RunZav(Host& host, int argc, char** argv);

}  // namespace zav
