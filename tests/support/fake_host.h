// A host for tests: virtual clock, scripted keys and input lines, captured
// output.
//
// Principles of operation. Time stands still until the program waits: `Idle`
// jumps the clock to the earliest of the caller's deadline, the next event of
// a timed device (the simulated part) and the next scheduled key or
// ctrl-break, then lets the timed devices run up to that moment. A test of
// four failed wake-ups therefore takes milliseconds. Files are the real file
// system's (tests use temporary folders).
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"

namespace zav {

class FakeHost : public Host {
 public:
  // The clock starts at `startMicros` after local midnight (10:00 by default).
  explicit FakeHost(uint64_t startMicros = 36000ull * 1000000ull);

  // --- test controls ---
  // Keys available at once, in order.
  void QueueKeys(std::string_view keys);
  // A key that becomes available at virtual time `atMicros`.
  void ScheduleKey(uint64_t atMicros, uint8_t key);
  // Lines of standard input (each should end in "\n" unless it is the last).
  void QueueInput(std::string_view text);
  // Ctrl-break now (seen at the next poll point) or at a virtual time.
  void RaiseBreak() { breakPending_ = true; }
  void ScheduleBreak(uint64_t atMicros) { breakAt_ = atMicros; }
  void SetEnv(const std::string& name, const std::string& value) { env_[name] = value; }
  void SetTerminal(bool isTerminal) { isTerminal_ = isTerminal; }
  // Opens serial devices for `OpenSerialDevice`; without it every open fails.
  std::function<std::unique_ptr<SerialDevice>(const std::string&, std::string&)> deviceFactory;
  std::function<bool(const std::string&)> realUartCheck;
  // Stand in for the real file system's directories when set (to show
  // failures a test cannot make a disk produce).
  std::function<DirectoryListing(const std::string& pattern)> directoryFinder;
  std::function<FileOpenStatus(const std::string& path)> directoryChanger;
  // Everything written to standard output so far; `TakeOutput` also clears it.
  const std::string& Output() const { return output_; }
  std::string TakeOutput();
  // What the next child programs return (the last one given stays in force;
  // by default a child that ran and ended with 0).
  void ScriptChildResult(const ChildResult& result) { childResult_ = result; }
  // The programs `RunChildProgram` was asked to run, in order.
  const std::vector<std::string>& ChildProgramsRun() const { return childPrograms_; }
  int ScreenClears() const { return screenClears_; }
  // The terminal's size that `TerminalSize` reports (80x25 by default); the
  // cells take it at their first use.
  void SetTerminalSize(ScreenSize size) { terminalSize_ = size; }
  bool VideoShown() const { return videoShown_; }
  void AdvanceMicros(uint64_t micros);
  uint64_t IdleCalls() const { return idleCalls_; }

  // --- Host ---
  uint32_t Ticks() override;
  uint64_t NowMicros() override { return now_; }  // thread-safe
  using Host::Idle;
  void Idle(uint16_t ticks) override;
  void IdleUntilMicros(uint64_t micros) override;
  void Wake() override { woken_ = true; }  // thread-safe
  void CheckBreak() override;
  void AddTimedDevice(TimedDevice* device) override;
  void RemoveTimedDevice(TimedDevice* device) override;
  LocalDateTime Now() override;
  int64_t CalendarTime() override;
  bool KeyAvailable() override;
  int PeekKey() override;
  uint8_t ReadKey() override;
  void WriteStdout(std::string_view text) override { output_.append(text); }
  bool ReadLine(const char* prompt, char* buffer, size_t capacity, LineUse use) override;
  void ForgetLastLine() override;
  // The command lines read so far that line editing would recall, oldest first.
  const std::vector<std::string>& History() const { return history_; }
  bool StdinIsTerminal() override { return isTerminal_; }
  bool StderrIsTerminal() override { return stderrIsTerminal; }
  void WriteStderr(std::string_view text) override { errorOutput.append(text); }
  // Standard error as a terminal, and what was written there.
  bool stderrIsTerminal = false;
  std::string errorOutput;
  std::FILE* OpenFile(const std::string& name, const char* mode, FileOpenStatus& status) override;
  std::optional<std::string> GetEnv(const char* name) override;
  // Directories are the real file system's (tests use temporary folders).
  FileOpenStatus ChangeDirectory(const std::string& path) override;
  std::string CurrentDirectory() override;
  DirectoryListing FindEntries(const std::string& pattern) override;
  ChildResult RunChildProgram(const std::string& program) override;
  void ClearScreen() override;
  VideoMemory& Video() override;
  ScreenSize TerminalSize() override { return terminalSize_; }
  void ShowVideo(bool shown) override { videoShown_ = shown; }
  void RefreshVideo() override {}
  std::unique_ptr<SerialDevice> OpenSerialDevice(const std::string& path,
                                                 std::string& error) override;
  bool IsRealUart(const std::string& path) override;

 private:
  struct TimedKey {
    uint64_t atMicros;
    uint8_t key;
  };
  // When the tick count will have moved on `ticks` times from now.
  uint64_t TickBoundaryAhead(uint16_t ticks) const;
  // Idle up to virtual time `deadline` at the latest.
  void IdleTo(uint64_t deadline);
  void RunDevicesUntil(uint64_t micros);

  std::atomic<uint64_t> now_;  // read by device reader threads too
  uint64_t idleCalls_ = 0;
  std::atomic<bool> woken_{false};
  bool breakPending_ = false;
  uint64_t breakAt_ = kNoEvent;
  bool isTerminal_ = false;
  std::deque<TimedKey> keys_;
  std::string input_;
  size_t inputPos_ = 0;
  std::string output_;
  std::vector<std::string> history_;
  std::map<std::string, std::string> env_;
  std::vector<TimedDevice*> devices_;
  ChildResult childResult_{true, 0, 0};
  std::vector<std::string> childPrograms_;
  int screenClears_ = 0;
  ScreenSize terminalSize_ = kMinimumScreen;
  std::unique_ptr<VideoMemory> video_;
  bool videoShown_ = false;
};

}  // namespace zav
