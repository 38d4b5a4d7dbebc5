// The one context object: every record of the running program.
//
// Principles of operation. The program keeps its state in a few plain
// records (the shell flags, the argument list, the port settings, the receive
// ring, the target mirror, ...). One `Zav` owns one of each plus a reference
// to the host. Command handlers are `int16_t Handler(Zav&)` and read their
// arguments from `args`. Nothing else is global, so tests build a fresh `Zav`
// on a fake host and two instances never share state.
//
// The records are plain data in headers of this folder; the behaviour lives
// in each folder's library. A lower layer calls a higher one only through the
// interfaces held here (the dispatcher preparing the target through
// `targetHooks`, the console writing into the terminal window through
// `terminalHooks`); the program's wiring installs them, and each is null
// while there is none.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "context/argument_list.h"
#include "context/capture_buffer.h"
#include "context/command_entry.h"
#include "context/port_settings.h"
#include "context/receive_ring.h"
#include "context/record_buffer.h"
#include "context/screen_state.h"
#include "context/shell_state.h"
#include "context/target_hooks.h"
#include "context/target_info.h"
#include "context/terminal_hooks.h"
#include "context/terminal_state.h"
#include "context/tick_timer.h"
#include "platform/host.h"

namespace zav {

struct Zav;

// Thrown by EXIT and QUIT to end the program from wherever they run.
struct ProgramExit {
  int status;
};

struct ZavSeams {
  // Opens the simulated part for a port mapped to "sim" or "sim:OPTIONS".
  std::function<std::unique_ptr<SerialDevice>(Zav&, const std::string& options, std::string& error)>
      openSimDevice;
  // Before a command that needs the port, when the open port's device has
  // failed: opens it again (an adapter plugged back in, a server up again).
  // True when the port works again; it then says so itself.
  std::function<bool(Zav&)> reopenFailedPort;
};

struct Zav {
  explicit Zav(Host& h) : host(h) {}
  Zav(const Zav&) = delete;
  Zav& operator=(const Zav&) = delete;

  Host& host;
  ShellState shell;
  ArgumentList args;
  std::span<const CommandEntry> commandTable;
  std::array<int16_t, 26> firstLetterIndex{};
  std::array<PortSettings, 5> portSettings = InitialPortSettings();
  ReceiveRing ring;
  TickTimer timer;
  SerialPort port;  // after the ring: its device (and reader) goes first
  TargetInfo target;
  RecordBuffer recordBuffer;  // the one record being parsed or formatted
  uint16_t editAddress = 0;   // where EDIT goes on when no address is given
  ScreenState screen;         // the text windows of terminal mode
  CaptureBuffer capture;      // what terminal mode received while capture is on
  TerminalState terminal;
  ZavSeams seams;
  std::unique_ptr<TargetHooks> targetHooks;      // null: no target preparation, no PES write
  std::unique_ptr<TerminalHooks> terminalHooks;  // null: no terminal mode
};

}  // namespace zav
