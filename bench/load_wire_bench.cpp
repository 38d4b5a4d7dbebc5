// LOAD of a 32 KiB image over a pseudo-terminal to zav-sim, in real time, as
// a ratio to the wire time of its records (characters x 11 / baud). The LOAD
// is timed from the prompt before it to the prompt after it, less the time of
// a STATUS just before it: both wake the part and read its registers, which
// is not the load. Each speed runs once: at 9600 baud a run takes about 105 s.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// 16-byte records from address 0 and an end record; the characters LOAD
// sends for them, each record's CR included.
uint64_t WriteImage(const std::string& path, uint32_t size) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return 0;
  uint64_t characters = 0;
  for (uint32_t address = 0; address < size; address += 16) {
    unsigned sum = 0x10 + (address >> 8) + (address & 0xFF);
    int n = std::fprintf(file, ":10%04X00", address);
    for (uint32_t i = 0; i < 16; ++i) {
      unsigned byte = (address + i * 13) & 0xFF;
      sum += byte;
      n += std::fprintf(file, "%02X", byte);
    }
    n += std::fprintf(file, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    characters += static_cast<uint64_t>(n);  // the newline stands for the CR
  }
  characters += static_cast<uint64_t>(std::fprintf(file, ":00000001FF\n"));
  std::fclose(file);
  return characters;
}

pid_t Spawn(const char* program, const char* argument, int in, int out) {
  pid_t pid = fork();
  if (pid == 0) {
    if (in >= 0) dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execl(program, program, argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Reads `fd` until `count` prompts have come; the time the last one came.
double AwaitPrompts(int fd, std::string& output, size_t count) {
  size_t seen = 0;
  for (size_t at = output.find("zav> "); at != std::string::npos; at = output.find("zav> ", at + 1))
    ++seen;
  char buffer[4096];
  while (seen < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 600000) <= 0) return -1;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return -1;
    size_t from = output.size() >= 4 ? output.size() - 4 : 0;
    output.append(buffer, static_cast<size_t>(n));
    for (size_t at = output.find("zav> ", from); at != std::string::npos;
         at = output.find("zav> ", at + 1)) {
      ++seen;
    }
  }
  return NowSeconds();
}

struct LoadRun {
  double seconds = -1;      // the LOAD command, prompt to prompt
  double wakeSeconds = -1;  // a STATUS: the wake-up and register read it includes
  std::string output;
};

LoadRun RunLoad(const std::string& folder, const std::string& image, long baud) {
  LoadRun run;
  int simOut[2];
  if (pipe(simOut) != 0) return run;
  pid_t sim = Spawn(ZAV_SIM_BINARY, "model=2,version=1.2", -1, simOut[1]);
  close(simOut[1]);
  std::string path;
  char c;
  while (read(simOut[0], &c, 1) == 1 && c != '\n') path += c;
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return run;
  setenv("ZAV_COM1", path.c_str(), 1);
  std::filesystem::current_path(folder);
  pid_t zav = Spawn(ZAV_BINARY, nullptr, in[0], out[1]);
  close(in[0]);
  close(out[1]);
  std::string script =
      "com 1\nspeed " + std::to_string(baud) + "\nstatus\nstatus\nload " + image + "\nexit\n";
  if (write(in[1], script.data(), script.size()) != static_cast<ssize_t>(script.size())) return run;
  double statusStart = AwaitPrompts(out[0], run.output, 4);
  double start = AwaitPrompts(out[0], run.output, 5);
  double end = AwaitPrompts(out[0], run.output, 6);
  if (statusStart > 0 && start > 0 && end > 0) {
    run.seconds = end - start;
    run.wakeSeconds = start - statusStart;
  }
  close(in[1]);
  waitpid(zav, nullptr, 0);
  close(out[0]);
  kill(sim, SIGTERM);
  waitpid(sim, nullptr, 0);
  close(simOut[0]);
  return run;
}

void BM_Load32KiBOnPty(benchmark::State& state) {
  const long baud = state.range(0);
  std::string folder = (std::filesystem::temp_directory_path() / "zav-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const uint64_t characters = WriteImage(folder + "/image.hex", 32768);
  const double wire = static_cast<double>(characters) * 11 / static_cast<double>(baud);
  LoadRun run;
  for (auto _ : state) {
    run = RunLoad(folder, "image.hex", baud);
    state.SetIterationTime(run.seconds - run.wakeSeconds);
  }
  std::filesystem::remove_all(folder);
  if (run.seconds < 0 || run.output.find("Prompt not seen") != std::string::npos) {
    state.SkipWithError(("the load failed: " + run.output).c_str());
    return;
  }
  const double loadOnly = run.seconds - run.wakeSeconds;
  state.counters["wire_s"] = wire;
  state.counters["load_s"] = run.seconds;
  state.counters["wake_s"] = run.wakeSeconds;
  state.counters["ratio_to_wire"] = loadOnly / wire;
}
BENCHMARK(BM_Load32KiBOnPty)
    ->Arg(115200)
    ->Arg(9600)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
