// The one context object: every record of the running program.
//
// Principles of operation. The program keeps its state in a few plain
// records (the shell flags, the argument list, the port settings, the receive
// ring, the target mirror, ...). One `Zav` owns one of each plus a reference
// to the host. Command handlers are `int16_t Handler(Zav&)` and read their
// arguments from `args`. Nothing else is global, so tests build a fresh `Zav`
// on a fake host and two instances never share state.
//
// The records are plain data in headers of their own folders; the behaviour
// lives in each folder's library. `seams` are the few calls that a lower layer
// makes into a higher one (the dispatcher preparing the target, the console
// writing into the terminal window); the program's wiring fills them in.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "context/record_buffer.h"
#include "platform/host.h"
#include "context/port_settings.h"
#include "context/receive_ring.h"
#include "context/tick_timer.h"
#include "context/argument_list.h"
#include "context/command_entry.h"
#include "context/shell_state.h"
#include "context/target_info.h"

namespace zav {

struct Zav;

// Thrown by EXIT and QUIT to end the program from wherever they run.
struct ProgramExit {
  int status;
};

struct ZavSeams {
  // The target preparation before a command flagged NEEDS_TARGET; false refuses it.
  std::function<bool(Zav&, int16_t position)> prepareTarget;
  // The PES write before every command that passed the checks.
  std::function<void(Zav&)> writePesBeforeCommand;
  // Writes console text into the terminal window while terminalMode is 1.
  std::function<void(Zav&, const char* text)> terminalWrite;
  // Runs terminal mode (the TERM handler) after a return to the restart point.
  std::function<void(Zav&)> enterTerminalMode;
  // Opens the simulated part for a port mapped to "sim" or "sim:OPTIONS".
  std::function<std::unique_ptr<SerialDevice>(Zav&, const std::string& options, std::string& error)>
      openSimDevice;
  // Around the DOS command's child program: the capture-saving dialogue
  // when capture is on, the CLS command, and the status line's redraw in
  // terminal mode. Unset: no capture to save, CLS clears the whole screen
  // (its command-mode action), no status line.
  std::function<void(Zav&)> saveCaptureIfOn;
  std::function<int16_t(Zav&)> clsCommand;
  std::function<void(Zav&)> drawStatusLine;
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
  ZavSeams seams;
};

}  // namespace zav
