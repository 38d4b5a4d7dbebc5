// A fixture for commands that talk to the part: ZAV on the fake host, in
// virtual time, with the simulated part (or a scripted peer) on COM1 behind a
// wire recorder, and a temporary folder for the files the commands read and
// write. `Run` runs a command as the dispatcher runs one flagged
// NEEDS_TARGET once its checks passed: prepare the target, write the PES bit,
// call the handler.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "context/zav.h"
#include "serial/serial_driver.h"
#include "shell/arguments.h"
#include "sim/sim_options.h"
#include "sim/sim_serial_device.h"
#include "support/fake_host.h"
#include "support/scripted_peer.h"
#include "support/temp_folder.h"
#include "support/wire_recorder.h"
#include "target/loader_exchange.h"
#include "target/target_preparation.h"

namespace zav::testing {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// A data record line for `bytes` at `address`, upper case, with its checksum.
std::string RecordLine(uint16_t address, const Bytes& bytes);

// The lines of `text` without their line ends.
Lines SplitLines(const std::string& text);

// The fake host, with a date and time of day that can be pinned (the
// simulated part's clock chip starts from it too).
class PinnedClockHost : public FakeHost {
 public:
  std::optional<LocalDateTime> pinnedNow;
  LocalDateTime Now() override { return pinnedNow ? *pinnedNow : FakeHost::Now(); }
};

class SimPartTest : public ::testing::Test {
 protected:
  // What Run returns when the target preparation refused the command.
  static constexpr int kRefused = -100;

  // Opens a fresh simulated part with sim `options` (see SimOptionsHelp, e.g.
  // "record=8") as COM1 and forgets what the opening sent and printed. The
  // default part has the 16K range, so rangeEnd is 3FFFh once a command
  // prepared the target.
  void Open(const std::string& options = "");

  // Opens a scripted peer instead of the part: it answers each command line
  // that `answer` gives text for (nothing for an empty text), 5 ms after its
  // CR. There is no wire recorder then.
  ScriptedPeer* OpenScripted(std::function<std::string(const std::string& line)> answer);

  // Tokenizes `line` and runs `handler` after the target preparation for
  // table `position` and the PES write. Returns the handler's result, or
  // kRefused. The wire and the output keep what the preparation did.
  int Run(const std::string& line, CommandHandler handler, int16_t position = 0);

  // Run, but what the preparation sent and printed is forgotten before the
  // handler starts, so only the command's own traffic remains.
  int RunForgettingPreparation(const std::string& line, CommandHandler handler,
                               int16_t position = 0);

  // Runs `handler` on `line` with no preparation: for a part that is silent.
  int RunUnprepared(const std::string& line, CommandHandler handler);

  // Tokenizes `line` into zav.args as the dispatcher does.
  void Tokenize(const std::string& line);

  // Sends a line straight to the part and waits for its prompt, bypassing
  // the commands under test (to set the part up).
  void SendToPart(const char* line);

  // The part's memory, read and written behind the wire's back.
  Bytes Memory(uint16_t from, size_t count);
  void Poke(uint16_t address, const Bytes& bytes);

  std::string PathOf(const std::string& name) const { return folder.PathOf(name); }
  std::string WriteFile(const std::string& name, const std::string& text) const {
    return folder.Write(name, text);
  }
  std::string ReadFile(const std::string& name) const { return folder.Read(name); }
  static std::string ReadPath(const std::string& path) { return ReadWholeFile(path); }

  PinnedClockHost host;
  Zav zav{host};
  SimSerialDevice* part = nullptr;  // null for a scripted peer
  WireRecorder* wire = nullptr;     // null for a scripted peer
  TempFolder folder;
};

}  // namespace zav::testing
