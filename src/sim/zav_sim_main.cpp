// zav-sim: serves one simulated part on a pseudo-terminal.
//
//   zav-sim [OPTIONS]      prints the slave's path, e.g. /dev/pts/5, then
//                          serves until SIGINT or SIGTERM
//   zav-sim --version      prints the version
//
// Any terminal program (or ZAV with ZAV_COM1=/dev/pts/5) can then talk to the
// part's loader. A pty carries no break, so a CR on an empty command line
// restarts the dialogue with the sign-on.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/local_clock.h"
#include "platform/pty_server.h"
#include "sim/pty_session.h"
#include "sim/sim_options.h"
#include "zav_version.h"

namespace {

zav::SimCalendarTime LocalCalendar() {
  zav::LocalDateTime t = zav::LocalNow();
  return {t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths};
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "zav-sim: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("zav-sim %s\n", ZAV_VERSION);
    return 0;
  }
  if (argc > 2 ||
      (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
    std::printf("usage: zav-sim [OPTION,OPTION,...]\n       zav-sim --version\n%s",
                zav::SimOptionsHelp());
    return argc > 2 ? 1 : 0;
  }
  std::string error;
  zav::SimOptions options;
  if (!zav::ParseSimOptions(argc == 2 ? argv[1] : "", options, error)) return Fail(error);
  options.bareCrRestarts = true;

  zav::PtyServer pty;
  if (!pty.Open(error)) return Fail(error);
  pty.StopOnSignals();
  zav::SimLine line(options, LocalCalendar(), zav::MonotonicMicros());
  zav::SimStateKeeper keeper(options.stateFile);
  bool keepState = !options.stateFile.empty();
  if (keepState && !keeper.Load(line.Part(), error)) return Fail(error);

  std::printf("%s\n", pty.SlavePath().c_str());
  std::fflush(stdout);
  auto warn = [](const std::string& message) {
    std::fprintf(stderr, "zav-sim: %s\n", message.c_str());
  };
  if (!zav::ServeSimOnPty(pty, line, keepState ? &keeper : nullptr, warn, error)) {
    return Fail(error);
  }
  return 0;
}
