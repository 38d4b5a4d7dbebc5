// A fixture for the image commands: ZAV on the fake host with the simulated
// part on COM1 behind a wire recorder, in virtual time, and a folder of its
// own for the files the commands read and write.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "context/zav.h"
#include "platform/fake_host.h"
#include "serial/serial_driver.h"
#include "shell/arguments.h"
#include "sim/sim_options.h"
#include "sim/sim_serial_device.h"
#include "target/scripted_peer.h"
#include "target/target_preparation.h"
#include "target/wire_recorder.h"

namespace zav::testing {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// A data record line for `bytes` at `address`, upper case, with its checksum.
inline std::string RecordLine(uint16_t address, const Bytes& bytes) {
  unsigned sum = static_cast<unsigned>(bytes.size()) + (address >> 8) + (address & 0xFF);
  char text[16];
  std::snprintf(text, sizeof text, ":%02X%04X00", static_cast<unsigned>(bytes.size()), address);
  std::string line = text;
  for (uint8_t byte : bytes) {
    std::snprintf(text, sizeof text, "%02X", byte);
    line += text;
    sum += byte;
  }
  std::snprintf(text, sizeof text, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return line + text;
}

// The lines of `text` without their line ends.
inline Lines SplitLines(const std::string& text) {
  Lines lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

class ImageSimTest : public ::testing::Test {
 protected:
  ImageSimTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::path(::testing::TempDir()) / "zav_image" /
              (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~ImageSimTest() override { std::filesystem::remove_all(folder_); }

  // Opens the part with sim `options` (e.g. "record=8"); the default part has
  // the 16K range, so rangeEnd is 3FFFh once a command prepared the target.
  void Open(const std::string& options = "") {
    SimOptions parsed;
    std::string error;
    ASSERT_TRUE(ParseSimOptions(options, parsed, error)) << error;
    std::unique_ptr<SimSerialDevice> sim = SimSerialDevice::Open(host, parsed, error);
    ASSERT_TRUE(sim) << error;
    part = sim.get();
    auto recorder = std::make_unique<WireRecorder>(std::move(sim));
    wire = recorder.get();
    PortOpen(zav, 1, 0x3F8, std::move(recorder));
    InstallTargetSeams(zav);
    host.TakeOutput();
    wire->TakeLines();
  }

  // Opens a scripted peer instead of the part: it answers each command line
  // that `answer` gives text for (nothing for an empty text), 5 ms after its CR.
  ScriptedPeer* OpenScripted(std::function<std::string(const std::string& line)> answer) {
    auto peer = std::make_unique<ScriptedPeer>(host);
    ScriptedPeer* raw = peer.get();
    auto pending = std::make_shared<std::string>();
    peer->onByte = [this, answer, pending](ScriptedPeer& self, uint8_t byte) {
      if (byte != '\r') {
        pending->push_back(static_cast<char>(byte));
        return;
      }
      const std::string text = answer(*pending);
      pending->clear();
      if (!text.empty()) self.Deliver(text, host.NowMicros() + 5000);
    };
    PortOpen(zav, 1, 0x3F8, std::move(peer));
    part = nullptr;
    wire = nullptr;
    host.TakeOutput();
    return raw;
  }

  // Runs `handler` on `line` as the dispatcher does for a target command:
  // prepare the target, write PES, call the handler. -100 when refused.
  int Run(const std::string& line, CommandHandler handler) {
    Tokenize(zav, Local(line).data());
    if (!zav.seams.prepareTarget(zav, 0)) return -100;
    zav.seams.writePesBeforeCommand(zav);
    host.TakeOutput();
    wire->TakeLines();
    return handler(zav);
  }

  // Runs `handler` on `line` with no wake-up: for a part that is silent.
  int RunUnprepared(const std::string& line, CommandHandler handler) {
    Tokenize(zav, Local(line).data());
    host.TakeOutput();
    if (wire) wire->TakeLines();
    return handler(zav);
  }

  Bytes Memory(uint16_t from, size_t count) {
    return part->Inspect([&](SimLine& line) {
      const auto& memory = line.Part().State().memory;
      return Bytes(memory.begin() + from, memory.begin() + from + count);
    });
  }
  void Poke(uint16_t address, const Bytes& bytes) {
    part->Inspect([&](SimLine& line) {
      SimPartState state = line.Part().State();
      for (size_t i = 0; i < bytes.size(); ++i) state.memory[(address + i) & 0xFFFF] = bytes[i];
      line.Part().RestoreState(state);
    });
  }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  std::string WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(PathOf(name), std::ios::binary) << text;
    return PathOf(name);
  }
  std::string ReadFile(const std::string& name) const { return ReadPath(PathOf(name)); }
  static std::string ReadPath(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  FakeHost host;
  Zav zav{host};
  SimSerialDevice* part = nullptr;
  WireRecorder* wire = nullptr;

 private:
  static std::vector<char> Local(const std::string& line) {
    std::vector<char> copy(line.begin(), line.end());
    copy.push_back('\0');
    return copy;
  }
  std::filesystem::path folder_;
};

}  // namespace zav::testing
