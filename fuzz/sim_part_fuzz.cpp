// The simulated part: its option text, its state file and the command lines
// it is sent, with breaks and DTR changes among them. A state that loads
// saves and loads back the same.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/sim_options.h"
#include "sim/sim_part.h"
#include "sim/sim_state_file.h"

namespace {

// Line bytes that stand for events instead.
constexpr uint8_t kToggleBreak = 0xFE;
constexpr uint8_t kToggleDtr = 0xFD;
// Microseconds between two bytes from the host (a character at 115200 baud).
constexpr uint64_t kByteMicros = 96;
// Enough for the longest answer, a dump of all memory.
constexpr size_t kMostOutput = 400000;

std::string TempPath(const char* what) {
  return "/tmp/zav-fuzz-sim-" + std::to_string(::getpid()) + "-" + what;
}

bool SameState(const zav::SimPartState& a, const zav::SimPartState& b) {
  const zav::SimRegisters& r = a.registers;
  const zav::SimRegisters& s = b.registers;
  return a.memory == b.memory && a.locked == b.locked && a.key == b.key && r.mcon == s.mcon &&
         r.rpctl == s.rpctl && r.msl == s.msl && r.crc == s.crc && r.calib == s.calib &&
         r.rar == s.rar && r.rcr == s.rcr && r.rtr == s.rtr;
}

// Loads `text` as a state file; a state that loads must survive a save.
bool LoadState(const std::string& text, zav::SimPartState& state) {
  const std::string path = TempPath("state");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  std::string error;
  const bool loaded = zav::LoadSimState(path, state, error);
  std::remove(path.c_str());
  if (!loaded) return false;
  const std::string again = TempPath("saved");
  zav::SimPartState reloaded;
  if (!zav::SaveSimState(again, state, error) || !zav::LoadSimState(again, reloaded, error)) {
    std::abort();
  }
  std::remove(again.c_str());
  if (!SameState(state, reloaded)) std::abort();
  return true;
}

void TakeOutput(zav::SimPart& part, uint64_t now, size_t& taken) {
  while (taken < kMostOutput && part.OutputReadyMicros() <= now) {
    part.TakeOutputByte(now);
    ++taken;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  zav::SimOptions options;
  std::string error;
  if (!zav::ParseSimOptions(input.ConsumeRandomLengthString(96), options, error)) {
    if (error.empty()) std::abort();  // refused without saying why
    return 0;
  }
  options.stateFile.clear();  // a run never writes where its text says
  zav::SimPartState state;
  const bool haveState = LoadState(input.ConsumeRandomLengthString(4096), state);

  uint64_t now = 1000;
  zav::SimPart part(options, zav::SimCalendarTime{}, now);
  if (haveState) part.RestoreState(state);
  bool breakOn = false;
  bool dtrHigh = true;
  size_t taken = 0;
  for (uint8_t byte : input.ConsumeRemainingBytes<uint8_t>()) {
    if (byte == kToggleBreak) {
      part.SetBreak(breakOn = !breakOn, now);
    } else if (byte == kToggleDtr) {
      part.SetDtr(dtrHigh = !dtrHigh, now);
    } else {
      part.ReceiveByte(byte, now);
    }
    now += kByteMicros;
    TakeOutput(part, now, taken);
  }
  while (taken < kMostOutput && part.OutputReadyMicros() != zav::kSimNever) {
    now = std::max(now, part.OutputReadyMicros());
    TakeOutput(part, now, taken);
  }
  return 0;
}
