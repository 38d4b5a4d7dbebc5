// The program: the shell on this machine's terminal, files and serial ports.
#include <cstdio>
#include <cstring>

#include "app/list_ports.h"
#include "app/run_zav.h"
#include "platform/real_host.h"
#include "sim/sim_options.h"
#include "zav_version.h"

namespace {

// Prints the program name into each of the three synopsis lines, then appends the text
// SimOptionsHelp returns.
void PrintUsage(const char* program) {
  std::printf(
      "Usage: %s [script_name]\n"
      "       %s --version\n"
      "       %s --list-ports\n"
      "\n"
      "Starts the command shell; a script named here runs first, as DO runs it.\n"
      "Type HELP at the prompt for the commands.\n"
      "\n"
      "  --list-ports   lists the machine's serial ports and the COM port map\n"
      "\n"
      "COM ports are mapped through the environment:\n"
      "  ZAV_COM1 .. ZAV_COM4   a serial device path (/dev/ttyUSB0, /dev/pts/5),\n"
      "                         sim / sim:OPTIONS for a simulated part,\n"
      "                         rfc2217://HOST:PORT for a network serial port server,\n"
      "                         or tcp://HOST:PORT for a raw TCP serial bridge.\n"
      "Without a mapping, COMn is /dev/ttyS(n-1) when that is a real serial port.\n"
      "\n"
      "%s",
      program, program, program, zav::SimOptionsHelp());
}

}  // namespace

int main(int argc, char** argv) {
  // Only argv[1] is tested, in the order help, version, list-ports; --help or -h prints the usage
  // and exits with status 0.
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintUsage(argv[0]);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("zav %s\n", ZAV_VERSION);
    return 0;
  }
  // The host is built only once help and version are ruled out, so those two return before any
  // RealHost exists.
  zav::RealHost host;
  if (argc > 1 && std::strcmp(argv[1], "--list-ports") == 0) return zav::ListPorts(host);
  // Anything else, a script name or nothing, starts the shell with the whole argv; its result is
  // the exit status.
  return zav::RunZav(host, argc, argv);
}
