/*
 * Helpers for the part tests: record-line formatting, text splitting, a COM1 that is either the
 * simulated part behind a wire recorder or a scripted peer, and ways to run a command with or
 * without target preparation. Open sets `part` and `wire`, and OpenScripted sets both to null, so
 * SendToPart, Memory, Poke and RunForgettingPreparation need Open first.
 */
#include "support/sim_part_fixture.h"

#include <cstdio>
#include <sstream>

namespace zav::testing {

std::string RecordLine(uint16_t address, const Bytes& bytes) {
  // The checksum covers the count and both address bytes: bytes 01 02 at 0100h give sum
  // 2+1+0+1+2=6, so the line is ":020100000102FA".
  unsigned sum = static_cast<unsigned>(bytes.size()) + (address >> 8) + (address & 0xFF);
  char text[16];
  std::snprintf(text, sizeof text, ":%02X%04X00", static_cast<unsigned>(bytes.size()), address);
  std::string line = text;
  for (uint8_t byte : bytes) {
    std::snprintf(text, sizeof text, "%02X", byte);
    line += text;
    sum += byte;
  }
  // The outer mask turns a sum whose low byte is 0 into checksum 00, not 100.
  std::snprintf(text, sizeof text, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return line + text;
}

Lines SplitLines(const std::string& text) {
  Lines lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

void SimPartTest::Open(const std::string& options) {
  SimOptions parsed;
  std::string error;
  ASSERT_TRUE(ParseSimOptions(options, parsed, error)) << error;
  std::unique_ptr<SimSerialDevice> sim = SimSerialDevice::Open(host, parsed, error);
  ASSERT_TRUE(sim) << error;
  // The raw pointers are taken before ownership moves: the recorder owns the device and PortOpen
  // takes the recorder.
  part = sim.get();
  auto recorder = std::make_unique<WireRecorder>(std::move(sim));
  wire = recorder.get();
  PortOpen(zav, 1, std::move(recorder));
  InstallTargetHooks(zav);
  // Drops what the opening and hook install printed and sent, so a test sees only its own traffic.
  host.TakeOutput();
  wire->TakeLines();
}

ScriptedPeer* SimPartTest::OpenScripted(
    std::function<std::string(const std::string& line)> answer) {
  auto peer = std::make_unique<ScriptedPeer>(host);
  ScriptedPeer* raw = peer.get();
  // Shared so the partial line survives between the bytes the callback receives.
  auto pending = std::make_shared<std::string>();
  peer->onByte = [this, answer, pending](ScriptedPeer& self, uint8_t byte) {
    if (byte != '\r') {
      pending->push_back(static_cast<char>(byte));
      return;
    }
    const std::string text = answer(*pending);
    pending->clear();
    // The reply is scheduled 5000 µs of virtual time after the CR.
    if (!text.empty()) self.Deliver(text, host.NowMicros() + 5000);
  };
  PortOpen(zav, 1, std::move(peer));
  part = nullptr;
  wire = nullptr;
  host.TakeOutput();
  return raw;
}

int SimPartTest::Run(const std::string& line, CommandHandler handler, int16_t position) {
  Tokenize(line);
  // On refusal neither the PES write nor the handler runs.
  if (!zav.targetHooks->PrepareTarget(zav, CommandTable()[position])) return kRefused;
  zav.targetHooks->WritePesBeforeCommand(zav);
  return handler(zav);
}

int SimPartTest::RunForgettingPreparation(const std::string& line, CommandHandler handler,
                                          int16_t position) {
  Tokenize(line);
  if (!zav.targetHooks->PrepareTarget(zav, CommandTable()[position])) return kRefused;
  zav.targetHooks->WritePesBeforeCommand(zav);
  host.TakeOutput();
  wire->TakeLines();
  return handler(zav);
}

int SimPartTest::RunUnprepared(const std::string& line, CommandHandler handler) {
  Tokenize(line);
  host.TakeOutput();
  if (wire) wire->TakeLines();
  return handler(zav);
}

void SimPartTest::Tokenize(const std::string& line) {
  // zav::Tokenize gets a writable, NUL-terminated copy rather than the string's own storage.
  std::vector<char> copy(line.begin(), line.end());
  copy.push_back('\0');
  zav::Tokenize(zav, copy.data());
}

void SimPartTest::SendToPart(const char* line) {
  SendLine(zav, line);
  ReplyBuffer reply;
  // A failed ASSERT returns only from this helper; the calling test goes on.
  ASSERT_EQ(WaitForPrompt(zav, reply, 0), 1) << line;
  wire->TakeLines();
}

Bytes SimPartTest::Memory(uint16_t from, size_t count) {
  return part->Inspect([&](SimLine& line) {
    const auto& memory = line.Part().State().memory;
    return Bytes(memory.begin() + from, memory.begin() + from + count);
  });
}

void SimPartTest::Poke(uint16_t address, const Bytes& bytes) {
  part->Inspect([&](SimLine& line) {
    // The write goes to a copy of the state, which RestoreState then puts back.
    SimPartState state = line.Part().State();
    // Addresses wrap past FFFFh to 0000h.
    for (size_t i = 0; i < bytes.size(); ++i) state.memory[(address + i) & 0xFFFF] = bytes[i];
    line.Part().RestoreState(state);
  });
}

}  // namespace zav::testing
