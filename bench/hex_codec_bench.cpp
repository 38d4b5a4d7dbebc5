// The Intel HEX codec and the read-out driver.
//
// BM_ParseHexRecord / BM_FormatDataRecord: one 32-byte record line, the size
// the loader sends and VERIFY compares. BM_LoadFile: LOAD of a 64 KiB image
// (2048 records of 32 bytes) into the simulated part at 115200 baud, in
// virtual time. BM_DumpFullRange: DUMP 0 FFFF to the console, same line.
// For the two transfers `virtual_s` is the time on the simulated line and
// `ratio_to_ideal` compares the characters carried per virtual second with
// the 115200 / 11 = 10472.7 of an 8N2 line (the per-record XOFF/XON of the
// dump and the "L" pause of the load cost a little); the benchmark's own time
// is what the run costs on this machine.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/command_table.h"
#include "app/sim_port.h"
#include "image/load_verify_commands.h"
#include "image/readout_commands.h"
#include "serial/serial_driver.h"
#include "shell/arguments.h"
#include "support/fake_host.h"
#include "target/hex_record.h"
#include "target/target_preparation.h"

namespace {

constexpr double kIdealCharactersPerSecond = 115200.0 / 11.0;
constexpr const char* kRecord32 =
    ":20010000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F00\n";

void BM_ParseHexRecord(benchmark::State& state) {
  zav::RecordBuffer record;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zav::ParseHexRecord(record, kRecord32));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::char_traits<char>::length(kRecord32)));
}
BENCHMARK(BM_ParseHexRecord);

void BM_FormatDataRecord(benchmark::State& state) {
  zav::RecordBuffer record;
  zav::ParseHexRecord(record, kRecord32);
  std::array<char, zav::kRecordLineCapacity> line{};
  for (auto _ : state) {
    zav::FormatDataRecord(record, line);
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK(BM_FormatDataRecord);

// A fresh program on the fake host with the simulated part on COM1 at 115200 baud.
struct Session {
  Session() {
    zav.portSettings[1].divisor = 1;
    std::string error;
    zav::PortOpen(zav, 1, zav::OpenSimPort(zav, "", error));
    zav::InstallTargetHooks(zav);
  }
  // Runs `handler` on `line` after the target preparation, with the range
  // ending at `rangeEnd`; virtual seconds taken.
  double Run(std::string line, zav::CommandHandler handler, uint16_t rangeEnd = 0xFFFF) {
    zav::Tokenize(zav, line.data());
    zav.targetHooks->PrepareTarget(zav, zav::CommandTable()[0]);
    zav.target.rangeEnd = rangeEnd;
    const uint64_t start = host.NowMicros();
    if (handler(zav) != 1) std::fprintf(stderr, "%s failed\n", line.c_str());
    return static_cast<double>(host.NowMicros() - start) / 1e6;
  }
  zav::FakeHost host;
  zav::Zav zav{host};
};

std::string WriteImage() {
  const std::string path =
      (std::filesystem::temp_directory_path() / "zav_hex_codec_bench.hex").string();
  std::ofstream file(path);
  zav::RecordBuffer record;
  std::array<char, zav::kRecordLineCapacity> line{};
  for (uint32_t address = 0; address < 0x10000; address += 32) {
    record.address = static_cast<uint16_t>(address);
    record.byteCount = 32;
    for (int i = 0; i < 32; ++i) record.data[i] = static_cast<uint16_t>((address + i) * 7 & 0xFF);
    zav::FormatDataRecord(record, line);
    file << line.data() << "\n";
  }
  file << zav::kEndRecord << "\n";
  return path;
}

void BM_LoadFile(benchmark::State& state) {
  const std::string path = WriteImage();
  const double characters = 2048.0 * (9 + 64 + 2 + 1) + 12;
  double seconds = 0;
  for (auto _ : state) {
    Session session;
    seconds = session.Run("load " + path, zav::LoadCommand);
  }
  state.counters["virtual_s"] = seconds;
  state.counters["ratio_to_ideal"] = characters / seconds / kIdealCharactersPerSecond;
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);

void BM_DumpFullRange(benchmark::State& state) {
  const double characters = 2048.0 * (9 + 64 + 2 + 2) + 13;
  double seconds = 0;
  for (auto _ : state) {
    Session session;
    seconds = session.Run("dump 0 ffff", zav::DumpCommand);
    session.host.TakeOutput();
  }
  state.counters["virtual_s"] = seconds;
  state.counters["ratio_to_ideal"] = characters / seconds / kIdealCharactersPerSecond;
}
BENCHMARK(BM_DumpFullRange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
