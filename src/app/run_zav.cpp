/*
 * Fills a new context's command table and seams, then returns the status of the shell run on it.
 */
#include "app/run_zav.h"

#include "app/command_table.h"
#include "app/wiring.h"
#include "shell/main_loop.h"

namespace zav {

int RunZav(Host& host, int argc, char** argv) {
  Zav zav(host);
  zav.commandTable = CommandTable();
  WireSeams(zav);
  return RunShell(zav, argc, argv);
}

}  // namespace zav
