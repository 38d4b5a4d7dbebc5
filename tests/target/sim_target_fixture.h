// A fixture for target commands against the simulated part on the fake host,
// in virtual time: the part is opened as COM1 behind a wire recorder, and a
// command runs as the dispatcher runs a command flagged NEEDS_TARGET.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sim_port.h"
#include "platform/fake_host.h"
#include "serial/serial_driver.h"
#include "shell/arguments.h"
#include "target/loader_exchange.h"
#include "target/target_preparation.h"
#include "wire_recorder.h"

namespace zav::testing {

using Lines = std::vector<std::string>;

// The fake host, with a date and time of day that can be pinned (the
// simulated part's clock chip starts from it too).
class PinnedClockHost : public FakeHost {
 public:
  std::optional<LocalDateTime> pinnedNow;
  LocalDateTime Now() override { return pinnedNow ? *pinnedNow : FakeHost::Now(); }
};

class SimTargetTest : public ::testing::Test {
 protected:
  // Opens a fresh simulated part with `options` (see SimOptionsHelp) as COM1
  // and forgets what the opening sent and printed.
  void Open(const std::string& options) {
    std::string error;
    std::unique_ptr<SerialDevice> sim = OpenSimPort(zav, options, error);
    ASSERT_TRUE(sim) << error;
    auto recorder = std::make_unique<WireRecorder>(std::move(sim));
    wire = recorder.get();
    PortOpen(zav, 1, 0x3F8, std::move(recorder));
    InstallTargetSeams(zav);
    host.TakeOutput();
    wire->TakeLines();
  }

  // Tokenizes `line` and runs `handler` after the target preparation for
  // table `position` and the PES write. Returns the handler's result, or
  // kRefused when the preparation refused the command.
  static constexpr int kRefused = -100;
  int Run(const char* line, CommandHandler handler, int16_t position) {
    Tokenize(line);
    if (!zav.seams.prepareTarget(zav, position)) return kRefused;
    zav.seams.writePesBeforeCommand(zav);
    return handler(zav);
  }

  void Tokenize(const char* line) {
    std::string copy = line;
    zav::Tokenize(zav, copy.data());
  }

  // Sends a line straight to the part and waits for its prompt, bypassing
  // the commands under test (to set the part up).
  void SendToPart(const char* line) {
    SendLine(zav, line);
    ReplyBuffer reply;
    ASSERT_EQ(WaitForPrompt(zav, reply, 0), 1) << line;
    wire->TakeLines();
  }

  PinnedClockHost host;
  Zav zav{host};
  WireRecorder* wire = nullptr;
};

}  // namespace zav::testing
