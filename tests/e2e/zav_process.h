// The built programs as child processes in real time: zav with its standard
// input and output on pipes, zav-sim serving a part on a pseudo-terminal, and
// Intel HEX images to load.
#pragma once

#include <cstdint>
#include <string>

namespace zav::testing {

// zav-sim with `options`, serving until destroyed.
class ZavSimProcess {
 public:
  explicit ZavSimProcess(const char* options = "model=2,version=1.2");
  ~ZavSimProcess();
  ZavSimProcess(const ZavSimProcess&) = delete;
  ZavSimProcess& operator=(const ZavSimProcess&) = delete;

  // The pty's slave path ("" when zav-sim did not start).
  const std::string& SlavePath() const { return path_; }
  // Ends it at once with SIGKILL, as a pulled cable or a crash would: it
  // tidies nothing up.
  void Kill();

 private:
  int pid_ = -1;
  std::string path_;
};

// zav started with `environment` ("NAME=value" pairs, blank separated) in
// `folder`, its standard error joined to its standard output.
class ZavProcess {
 public:
  ZavProcess(const std::string& environment, const std::string& folder);
  ~ZavProcess();  // kills it if it still runs
  ZavProcess(const ZavProcess&) = delete;
  ZavProcess& operator=(const ZavProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  void Send(const std::string& text);
  void CloseInput();
  void Signal(int signal);
  // Reads output until it holds `count` occurrences of `text` or `timeoutMs`
  // passed; whether it does.
  bool AwaitCount(const std::string& text, size_t count, int timeoutMs);
  // Waits for the end (killing it after `timeoutMs`); the exit status, or 128
  // plus the signal that ended it.
  int Wait(int timeoutMs);
  const std::string& Output() const { return output_; }
  size_t Count(const std::string& text) const;

 private:
  // Takes what output arrives within `timeoutMs`: the count, 0 for none,
  // -1 at its end.
  long ReadSome(int timeoutMs);

  int pid_ = -1;
  int input_ = -1;
  int output_fd_ = -1;
  std::string output_;
};

// Writes an image of `size` bytes (a pattern) from address 0 as 16-byte data
// records and an end record; returns the characters a load sends for it,
// each record's CR included.
uint64_t WriteHexImage(const std::string& path, uint32_t size);

// Milliseconds on the monotonic clock.
int64_t NowMillis();

}  // namespace zav::testing
