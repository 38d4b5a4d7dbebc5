// The host on this machine: its clocks, the terminal on standard input and
// output, its files and its serial devices.
//
// Principles of operation.
//
// Waiting. Every wait is one poll on the wake pipe (written by `Wake` from
// reader threads and by the SIGINT handler), standard input when keys or a
// line are awaited, and a time-out at the earliest of the caller's deadline
// (a tick boundary), the next timed-device event and the end of an ESC
// pause. After each wake-up the timed devices run up to the present. No wait
// spins: when nothing happens the process sleeps in poll until the deadline.
//
// Ticks come from the local time of day (`TicksAtTimeOfDay`); device time and
// `NowMicros` from the monotonic clock.
//
// Keys. When standard input is a terminal it is kept in cbreak mode (keys one
// at a time, unechoed; ctrl-C raises SIGINT, i.e. ctrl-break) or, after
// `SetRawKeys(true)`, raw mode (ctrl-C is the key 03h). Bytes are decoded
// into PC key codes (`TtyKeyboard`). When standard input is not a terminal no
// key ever waits, and a key read takes the next byte of input (0Dh at its
// end), so a pause in a piped script cannot hang.
//
// Lines. On a terminal `ReadLine` edits the line with readline, driven from
// the host's own poll so ctrl-break can end it (ctrl-C breaks a line read
// even while raw keys are in force); readline is set up only when the first
// key comes, the first prompt being written before it; keys typed ahead during the previous
// command are its first input, and what the line did not use stays for the
// next key read. Otherwise lines are read from a
// buffer shared with key reads (`StreamReader`). Either way a line longer than
// the caller's buffer is handed out in pieces, the prompt written before each.
//
// Ctrl-break. SIGINT only sets a flag (`BreakSignal`); `Idle`, `CheckBreak`,
// the key calls and `ReadLine` throw `CtrlBreak` when it is set.
//
// Video cells. `TerminalScreen` shows them on the terminal's alternate
// screen; every wait renders what changed first, so the screen is up to date
// whenever the program waits. Text written to standard output while the cells
// are shown makes the next render repaint everything, and so does a resize
// of the terminal (`ResizeSignal`).
//
// The terminal's settings are restored on every way out (`TerminalModes`).
// One instance per process: it owns SIGINT, SIGWINCH and the terminal.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/break_signal.h"
#include "platform/host.h"
#include "platform/line_editor.h"
#include "platform/resize_signal.h"
#include "platform/stream_reader.h"
#include "platform/terminal_modes.h"
#include "platform/terminal_screen.h"
#include "platform/tty_keyboard.h"
#include "platform/wake_pipe.h"

namespace zav {

struct RealHostOptions {
  int inputFd = 0;   // standard input
  int outputFd = 1;  // standard output
};

class RealHost final : public Host {
 public:
  RealHost();
  // For tests: another descriptor in the roles of standard input and output.
  explicit RealHost(const RealHostOptions& options);
  ~RealHost() override;
  RealHost(const RealHost&) = delete;
  RealHost& operator=(const RealHost&) = delete;

  // --- Host ---
  uint32_t Ticks() override;
  uint64_t NowMicros() override;
  using Host::Idle;
  void Idle(uint16_t ticks) override;
  void IdleUntilMicros(uint64_t micros) override;
  void Wake() override { wake_.Signal(); }
  void CheckBreak() override;
  void AddTimedDevice(TimedDevice* device) override;
  void RemoveTimedDevice(TimedDevice* device) override;
  LocalDateTime Now() override;
  int64_t CalendarTime() override;
  bool KeyAvailable() override;
  int PeekKey() override;
  uint8_t ReadKey() override;
  void WriteStdout(std::string_view text) override;
  bool ReadLine(const char* prompt, char* buffer, size_t capacity, LineUse use) override;
  void ForgetLastLine() override;
  bool StdinIsTerminal() override { return terminal_.IsTerminal(); }
  bool StderrIsTerminal() override;
  void WriteStderr(std::string_view text) override;
  std::FILE* OpenFile(const std::string& name, const char* mode, FileOpenStatus& status) override;
  std::optional<std::string> GetEnv(const char* name) override;
  FileOpenStatus ChangeDirectory(const std::string& path) override;
  std::string CurrentDirectory() override;
  DirectoryListing FindEntries(const std::string& pattern) override;
  // The terminal goes back to its original settings while the child runs.
  ChildResult RunChildProgram(const std::string& program) override;
  void ClearScreen() override;
  std::unique_ptr<SerialDevice> OpenSerialDevice(const std::string& path,
                                                 std::string& error) override;
  bool IsRealUart(const std::string& path) override;
  void SetRawKeys(bool raw) override;
  VideoMemory& Video() override { return screen_.Cells(); }
  ScreenSize TerminalSize() override { return screen_.TerminalSize(); }
  void ShowVideo(bool shown) override { screen_.Show(shown); }
  void RefreshVideo() override { screen_.RenderIfDue(); }

  // The terminal's original settings, for a child program that uses the
  // terminal; `ResumeTerminal` returns to the key mode in force.
  void SuspendTerminal() { terminal_.RestoreOriginal(); }
  void ResumeTerminal() { terminal_.Reapply(); }

 private:
  struct WaitResult {
    bool inputReady = false;  // the awaited input has bytes
    bool inputGone = false;   // the awaited input hung up or failed
  };
  // One poll: until `inputFd` (-1: none) is readable, a wake-up, a signal or
  // `deadlineMicros` (monotonic). Drains the wake pipe; runs no devices.
  WaitResult WaitOnce(int inputFd, uint64_t deadlineMicros);
  // Idle until `deadline` (monotonic) at the latest.
  void IdleTo(uint64_t deadline);
  uint64_t NextDeviceEvent() const;
  void RunDevices();
  // Blocks until standard input (not a terminal) has a byte or its end.
  void AwaitInput();
  // Edits one line on the terminal; nullopt at its end.
  std::optional<std::string> EditLine(const char* prompt, LineUse use);
  // Before the first line: writes `prompt` (one line) and waits for the
  // first key. readline's set-up (terminal data, key bindings, locale) costs
  // more than all the rest of the start, so it waits until a key needs it.
  void ShowFirstPrompt(std::string_view prompt);
  // Copies the next piece of `pendingLine_` into `buffer`.
  void HandOutPiece(char* buffer, size_t capacity);

  RealHostOptions options_;
  WakePipe wake_;
  BreakSignal breakSignal_;
  ResizeSignal resizeSignal_;
  TerminalModes terminal_;
  TerminalScreen screen_;  // after terminal_: leaves its screen before the settings go back
  TtyKeyboard keyboard_;
  StreamReader stream_;
  std::unique_ptr<LineEditor> editor_;  // made at the first line read on a terminal
  std::string pendingLine_;             // the rest of a line longer than the caller's buffer
  std::vector<TimedDevice*> devices_;
};

}  // namespace zav
