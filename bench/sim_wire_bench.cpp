// The simulated line's throughput: a full 64 KiB dump ("D 0 FFFF") at divisor
// 1 (115200 baud), run in virtual time. `ratio_to_ideal` compares the
// characters per virtual second from the first record to the prompt with the
// ideal 115200 / 11 = 10472.7 of an 8N2 line; the benchmark's own time says
// how fast the model runs on this machine.
#include <benchmark/benchmark.h>

#include "sim/sim_line.h"

namespace {

struct DumpRun {
  size_t characters = 0;
  uint64_t firstMicros = 0;
  uint64_t lastMicros = 0;
};

DumpRun RunFullDump() {
  zav::SimOptions options;
  zav::SimLine line(options, zav::SimCalendarTime{}, 0);
  line.SetDivisor(1);
  const char request[] = "D 0 FFFF\r";
  line.Write(reinterpret_cast<const uint8_t*>(request), sizeof request - 1, 0);
  DumpRun run;
  bool started = false;
  uint64_t now = 0;
  zav::SimLine::Receiver receiver = [&](uint8_t byte) {
    started = started || byte == ':';
    if (!started) return true;
    if (run.characters++ == 0) run.firstMicros = now;
    run.lastMicros = now;
    return true;
  };
  for (now = line.NextEventMicros(true); now != zav::kSimNever; now = line.NextEventMicros(true)) {
    line.RunUntil(now, receiver);
  }
  return run;
}

void BM_SimWireFullDump(benchmark::State& state) {
  DumpRun run;
  for (auto _ : state) {
    run = RunFullDump();
    benchmark::DoNotOptimize(run.characters);
  }
  double seconds = static_cast<double>(run.lastMicros - run.firstMicros) / 1e6;
  double perSecond = static_cast<double>(run.characters - 1) / seconds;
  state.counters["chars"] = static_cast<double>(run.characters);
  state.counters["chars_per_virtual_s"] = perSecond;
  state.counters["ratio_to_ideal"] = perSecond / (115200.0 / 11.0);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * run.characters));
}
BENCHMARK(BM_SimWireFullDump)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
