// The simulated part's command handling: a part set up by an option text,
// then sent command lines with breaks and DTR changes among them. Its option
// text and state file have targets of their own (sim_options, sim_state).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sim/sim_options.h"
#include "sim/sim_part.h"

namespace {

// Line bytes that stand for events instead.
constexpr uint8_t kToggleBreak = 0xFE;
constexpr uint8_t kToggleDtr = 0xFD;
// Microseconds between two bytes from the host (a character at 115200 baud).
constexpr uint64_t kByteMicros = 96;
// Enough for the longest answer, a dump of all memory.
constexpr size_t kMostOutput = 400000;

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

  uint64_t now = 1000;
  zav::SimPart part(options, zav::SimCalendarTime{}, now);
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
