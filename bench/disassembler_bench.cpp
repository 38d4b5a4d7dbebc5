// Disassembler speed: instruction lines per second over 64 KiB of varied
// bytes, to show that decoding costs nothing beside the serial line (at
// 115200 baud the loader's records bring under 5000 memory bytes a second).
// Prints figures; passes or fails nothing.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "image/disassembler.h"

namespace {

// 64 KiB of a simple generator's bytes, plus two cells so that the last
// instruction may look past the end.
std::vector<uint16_t> VariedMemory() {
  std::vector<uint16_t> memory(0x10000 + 2);
  uint32_t state = 12345;
  for (uint16_t& cell : memory) {
    state = state * 1103515245u + 12345u;
    cell = static_cast<uint16_t>((state >> 16) & 0xFF);
  }
  return memory;
}

void BM_DisassembleFullMemory(benchmark::State& state) {
  const std::vector<uint16_t> memory = VariedMemory();
  int64_t lines = 0;
  for (auto _ : state) {
    zav::InstructionLine line;
    for (uint32_t address = 0; address < 0x10000;) {
      const std::span<const uint16_t, 3> cells(memory.data() + address, 3);
      address += static_cast<uint32_t>(
          zav::DisassembleInstruction(static_cast<uint16_t>(address), cells, line));
      benchmark::DoNotOptimize(line.data());
      ++lines;
    }
  }
  state.SetItemsProcessed(lines);
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DisassembleFullMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
