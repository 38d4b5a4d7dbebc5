// A byte-level client of the simulated part on the fake host: it plays the
// host's side of the wire in virtual time and records what comes back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/sim_options.h"
#include "sim/sim_serial_device.h"
#include "support/fake_host.h"

namespace zav::test {

struct ReceivedByte {
  uint64_t micros;
  uint8_t byte;
};

class SimClient {
 public:
  explicit SimClient(const SimOptions& options = SimOptions()) {
    std::string error;
    device = SimSerialDevice::Open(host, options, error);
    EXPECT_TRUE(device) << error;
    device->StartReceiving([this](uint8_t byte) { return Take(byte); });
  }
  explicit SimClient(const std::string& optionText) : SimClient(Parse(optionText)) {}

  static SimOptions Parse(const std::string& text) {
    SimOptions options;
    std::string error;
    EXPECT_TRUE(ParseSimOptions(text, options, error)) << error;
    return options;
  }

  void Send(const std::string& text) {
    device->Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }

  // Runs virtual time until the text received since the last Clear ends with
  // ">" and nothing more is due, or `limitMicros` of virtual time pass.
  void RunUntilPrompt(uint64_t limitMicros = 2000000) {
    uint64_t deadline = host.NowMicros() + limitMicros;
    while (host.NowMicros() < deadline && !(EndsWithPrompt() && Quiet())) host.Idle();
  }
  // Runs virtual time for `micros`.
  void Run(uint64_t micros) { host.AdvanceMicros(micros); }

  // Sends `line` with CR and returns everything received up to the prompt.
  std::string Exchange(const std::string& line) {
    Clear();
    Send(line + "\r");
    RunUntilPrompt();
    return Text();
  }

  // Break, then CR, as the host wakes the loader; returns the sign-on.
  std::string Wake() {
    device->SetBreak(true);
    Run(330000);
    device->SetBreak(false);
    Clear();
    Send("\r");
    RunUntilPrompt();
    return Text();
  }

  std::string Text() const {
    std::string text;
    for (const ReceivedByte& r : received) text.push_back(static_cast<char>(r.byte));
    return text;
  }
  void Clear() { received.clear(); }

  FakeHost host;
  std::unique_ptr<SimSerialDevice> device;
  std::vector<ReceivedByte> received;
  // When set, called for each byte before it is recorded; false refuses it.
  std::function<bool(uint8_t)> onByte;

 private:
  bool Take(uint8_t byte) {
    if (onByte && !onByte(byte)) return false;
    received.push_back({host.NowMicros(), byte});
    return true;
  }
  bool EndsWithPrompt() const { return !received.empty() && received.back().byte == '>'; }
  bool Quiet() { return device->NextEventMicros() == kNoEvent; }
};

// The lines of `text`, split after each LF, CR removed (as the host's line
// reader keeps them).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    line.push_back(c);
    if (c == '\n') lines.push_back(line), line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace zav::test
