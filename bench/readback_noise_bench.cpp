// Read-backs of 32 KiB at 115200 baud against the simulated part, in virtual
// time: VERIFY of 32-byte records and "dump 0 7fff" to a file, on a sound line
// and on lines that garble one byte in a hundred both ways (three seeds).
// Counters: the virtual seconds the command took, the caution lines it
// printed, and whether it succeeded. The benchmark's own time says how fast
// the model runs on this machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/load_verify_commands.h"
#include "image/readout_commands.h"
#include "serial/serial_driver.h"
#include "shell/arguments.h"
#include "sim/sim_options.h"
#include "sim/sim_serial_device.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"

namespace {

constexpr uint32_t kImageBytes = 0x8000;

std::vector<uint8_t> Image() {
  std::vector<uint8_t> bytes(kImageBytes);
  for (uint32_t i = 0; i < kImageBytes; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  return bytes;
}

std::string ImageText(const std::vector<uint8_t>& image) {
  std::string text;
  char piece[8];
  for (uint32_t address = 0; address < kImageBytes; address += 32) {
    unsigned sum = 32 + (address >> 8) + (address & 0xFF);
    std::snprintf(piece, sizeof piece, ":20%04X", address);
    text += piece;
    text += "00";
    for (uint32_t i = 0; i < 32; ++i) {
      sum += image[address + i];
      std::snprintf(piece, sizeof piece, "%02X", image[address + i]);
      text += piece;
    }
    std::snprintf(piece, sizeof piece, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    text += piece;
  }
  return text + ":00000001FF\n";
}

struct Run {
  double seconds = 0;
  int cautions = 0;
  int result = 0;
};

// Runs `line` with `handler` on a fresh part holding the image, behind a line
// with sim `options`, at 115200 baud.
Run RunReadback(const std::string& options, const std::string& line, zav::CommandHandler handler) {
  zav::FakeHost host;
  zav::Zav zav{host};
  zav::SimOptions parsed;
  std::string error;
  zav::ParseSimOptions(options, parsed, error);
  auto part = zav::SimSerialDevice::Open(host, parsed, error);
  const std::vector<uint8_t> image = Image();
  part->Inspect([&](zav::SimLine& simLine) {
    zav::SimPartState state = simLine.Part().State();
    std::copy(image.begin(), image.end(), state.memory.begin());
    simLine.Part().RestoreState(state);
    return 0;
  });
  zav::PortOpen(zav, 1, std::move(part));
  zav.portSettings[1].divisor = 1;
  zav::ApplyDivisor(zav);
  zav.target.rangeEnd = 0x7FFF;
  std::vector<char> text(line.begin(), line.end());
  text.push_back('\0');
  zav::Tokenize(zav, text.data());
  host.TakeOutput();
  const uint64_t start = host.NowMicros();
  Run run;
  run.result = handler(zav);
  run.seconds = static_cast<double>(host.NowMicros() - start) / 1e6;
  const std::string output = host.TakeOutput();
  for (size_t at = output.find("CAUTION"); at != std::string::npos;
       at = output.find("CAUTION", at + 1)) {
    ++run.cautions;
  }
  return run;
}

const char* const kLines[] = {"", "garble=0.01,seed=1", "garble=0.01,seed=2", "garble=0.01,seed=3"};

void Report(benchmark::State& state, const Run& run) {
  state.SetLabel(kLines[state.range(0)][0] ? kLines[state.range(0)] : "sound line");
  state.counters["virtual_s"] = run.seconds;
  state.counters["cautions"] = run.cautions;
  state.counters["succeeded"] = run.result;
}

void BM_Verify32KiB(benchmark::State& state) {
  zav::testing::TempFolder folder;
  const std::string hex = folder.Write("image.hex", ImageText(Image()));
  Run run;
  for (auto _ : state)
    run = RunReadback(kLines[state.range(0)], "verify " + hex, zav::VerifyCommand);
  Report(state, run);
}
BENCHMARK(BM_Verify32KiB)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Dump32KiB(benchmark::State& state) {
  zav::testing::TempFolder folder;
  const std::string line = "dump 0 7fff >" + folder.PathOf("out.hex");
  Run run;
  for (auto _ : state) run = RunReadback(kLines[state.range(0)], line, zav::DumpCommand);
  Report(state, run);
}
BENCHMARK(BM_Dump32KiB)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
