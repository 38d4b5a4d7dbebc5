#include "platform/real_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/child_program.h"
#include "platform/directory_access.h"
#include "platform/file_access.h"
#include "platform/local_clock.h"
#include "platform/net_serial_device.h"
#include "platform/tick_clock.h"
#include "platform/tty_serial_device.h"
#include "platform/write_all.h"

namespace zav {

namespace {

// A key read wakes for the key itself; the deadline only bounds one poll.
constexpr uint16_t kKeyWaitTicks = 0xFFFF;

// Poll's time-out in whole milliseconds, rounded up so a wait never ends
// before its deadline (which would make the caller spin); -1 for none.
int PollTimeoutMillis(uint64_t nowMicros, uint64_t deadlineMicros) {
  if (deadlineMicros == kNoEvent) return -1;
  if (deadlineMicros <= nowMicros) return 0;
  uint64_t millis = (deadlineMicros - nowMicros + 999) / 1000;
  return static_cast<int>(std::min<uint64_t>(millis, INT_MAX));
}

}  // namespace

RealHost::RealHost() : RealHost(RealHostOptions{}) {}

RealHost::RealHost(const RealHostOptions& options)
    : options_(options),
      breakSignal_(wake_.WriteFd()),
      resizeSignal_(wake_.WriteFd()),
      terminal_(options.inputFd),
      screen_(options.outputFd, terminal_),
      keyboard_(options.inputFd),
      stream_(options.inputFd, [this] { AwaitInput(); }) {
  terminal_.Apply(KeyMode::kCbreak);
}

RealHost::~RealHost() {
  std::fflush(stdout);
  editor_.reset();
}

uint32_t RealHost::Ticks() {
  return TicksAtTimeOfDay(LocalMicrosOfDay());
}

uint64_t RealHost::NowMicros() {
  return MonotonicMicros();
}

LocalDateTime RealHost::Now() {
  return LocalNow();
}

int64_t RealHost::CalendarTime() {
  return CalendarSeconds();
}

void RealHost::CheckBreak() {
  if (breakSignal_.Take()) throw CtrlBreak{};
}

RealHost::WaitResult RealHost::WaitOnce(int inputFd, uint64_t deadlineMicros) {
  // Whatever sits in stdio's buffer, and the cells, are shown before the
  // program waits. Cells written to the terminal less than an update
  // interval ago are sent only when the interval is over and nothing has
  // come meanwhile, or when the wait ends by its deadline: a flood that the
  // program outruns so costs one update per interval, not one per wait.
  std::fflush(stdout);
  struct pollfd fds[2] = {{wake_.ReadFd(), POLLIN, 0}, {inputFd, POLLIN, 0}};
  nfds_t count = inputFd >= 0 ? 2 : 1;
  WaitResult result;
  int ready = 0;
  if (resizeSignal_.Take()) screen_.Invalidate();
  const uint64_t renderAt = screen_.RenderBeforeWait(NowMicros());
  if (renderAt < deadlineMicros) {
    ready = ::poll(fds, count, PollTimeoutMillis(NowMicros(), renderAt));
    if (ready == 0) screen_.Render();
  }
  if (ready == 0) {
    ready = ::poll(fds, count, PollTimeoutMillis(NowMicros(), deadlineMicros));
    if (ready == 0) screen_.Render();
  }
  if (ready <= 0) return result;  // time-out, or a signal (EINTR)
  if (fds[0].revents & POLLIN) wake_.Drain();
  if (count == 2) {
    result.inputReady = (fds[1].revents & POLLIN) != 0;
    result.inputGone = (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }
  return result;
}

void RealHost::AddTimedDevice(TimedDevice* device) {
  devices_.push_back(device);
}

void RealHost::RemoveTimedDevice(TimedDevice* device) {
  devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
}

uint64_t RealHost::NextDeviceEvent() const {
  uint64_t next = kNoEvent;
  for (TimedDevice* device : devices_) next = std::min(next, device->NextEventMicros());
  return next;
}

void RealHost::RunDevices() {
  if (devices_.empty()) return;
  uint64_t now = NowMicros();
  // A device may remove itself (or another) while running: iterate over a copy.
  std::vector<TimedDevice*> devices = devices_;
  for (TimedDevice* device : devices) {
    if (std::find(devices_.begin(), devices_.end(), device) != devices_.end()) {
      device->RunUntil(now);
    }
  }
}

void RealHost::Idle(uint16_t ticks) {
  IdleTo(NowMicros() + MicrosToTicksAhead(LocalMicrosOfDay(), ticks));
}

void RealHost::IdleUntilMicros(uint64_t micros) {
  IdleTo(micros);
}

void RealHost::IdleTo(uint64_t deadline) {
  CheckBreak();
  deadline = std::min(deadline, NextDeviceEvent());
  bool watchKeys = terminal_.IsTerminal() && !keyboard_.Ended();
  if (watchKeys) deadline = std::min(deadline, keyboard_.FlushDeadline());
  WaitOnce(watchKeys ? options_.inputFd : -1, deadline);
  if (watchKeys) keyboard_.Pump(NowMicros());
  RunDevices();
  CheckBreak();
}

bool RealHost::KeyAvailable() {
  CheckBreak();
  if (!terminal_.IsTerminal()) return false;
  keyboard_.Pump(NowMicros());
  return keyboard_.Available();
}

int RealHost::PeekKey() {
  return KeyAvailable() ? keyboard_.Peek() : -1;
}

uint8_t RealHost::ReadKey() {
  if (!terminal_.IsTerminal()) {
    CheckBreak();
    int byte = stream_.ReadByte();
    return byte < 0 ? 0x0D : static_cast<uint8_t>(byte);
  }
  for (;;) {
    if (KeyAvailable()) return keyboard_.Take();
    // A terminal that is gone sends no more keys: as at the end of input.
    if (keyboard_.Ended()) return 0x0D;
    Idle(kKeyWaitTicks);
  }
}

void RealHost::SetRawKeys(bool raw) {
  terminal_.Apply(raw ? KeyMode::kRaw : KeyMode::kCbreak);
}

void RealHost::AwaitInput() {
  for (;;) {
    CheckBreak();
    WaitResult r = WaitOnce(options_.inputFd, NextDeviceEvent());
    RunDevices();
    if (r.inputReady || r.inputGone) return;
  }
}

void RealHost::WriteStdout(std::string_view text) {
  // Nothing should use stdio's buffer, but what did must come out first;
  // over the cells, the text starts at their cursor.
  std::fflush(stdout);
  screen_.Render();
  // A failed write (the reader went away) has no one to be reported to.
  WriteAll(options_.outputFd, text.data(), text.size());
  if (screen_.Shown()) screen_.Invalidate();
}

bool RealHost::StderrIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

void RealHost::WriteStderr(std::string_view text) {
  // A progress line nobody can see is no loss.
  WriteAll(STDERR_FILENO, text.data(), text.size());
}

void RealHost::HandOutPiece(char* buffer, size_t capacity) {
  size_t n = 0;
  while (n + 1 < capacity && n < pendingLine_.size()) {
    char c = pendingLine_[n];
    buffer[n++] = c;
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  pendingLine_.erase(0, n);
}

void RealHost::ShowFirstPrompt(std::string_view prompt) {
  WriteStdout(prompt);
  try {
    AwaitInput();
  } catch (const CtrlBreak&) {
    WriteStdout("^C\n");
    terminal_.Reapply();
    throw;
  }
}

bool RealHost::ReadLine(const char* prompt, char* buffer, size_t capacity, LineUse use) {
  CheckBreak();
  if (capacity < 2) return false;
  // The line editor draws on the terminal itself: over the cells, if shown.
  struct RepaintAfter {
    TerminalScreen& screen;
    ~RepaintAfter() {
      if (screen.Shown()) screen.Invalidate();
    }
  } repaintAfter{screen_};
  if (!pendingLine_.empty()) {
    WriteStdout(prompt);
    HandOutPiece(buffer, capacity);
    return true;
  }
  if (!terminal_.IsTerminal()) {
    WriteStdout(prompt);
    return stream_.ReadPiece(buffer, capacity);
  }
  std::optional<std::string> line = EditLine(prompt, use);
  if (!line) return false;
  pendingLine_ = *line + "\n";
  HandOutPiece(buffer, capacity);
  return true;
}

void RealHost::ForgetLastLine() {
  if (editor_) editor_->ForgetLastLine();
}

std::optional<std::string> RealHost::EditLine(const char* prompt, LineUse use) {
  // readline draws one line: what comes before the prompt's last newline is
  // written here.
  std::string_view whole(prompt);
  size_t newline = whole.rfind('\n');
  std::string_view lastLine = whole;
  if (newline != std::string_view::npos) {
    WriteStdout(whole.substr(0, newline + 1));
    lastLine = whole.substr(newline + 1);
  }
  // Ctrl-C must break a line read even while raw keys are in force.
  terminal_.Use(KeyMode::kCbreak);
  std::string typedAhead = keyboard_.TakeUnread();
  const bool promptShown = !editor_ && typedAhead.empty();
  if (promptShown) ShowFirstPrompt(lastLine);
  if (!editor_) editor_ = std::make_unique<LineEditor>(options_.inputFd, options_.outputFd);
  LineEditor& editor = *editor_;
  editor.Begin(std::string(lastLine), std::move(typedAhead), promptShown);
  try {
    while (!editor.Finished()) {
      if (editor.HasTypedAhead()) {
        editor.TakeByte();
        continue;
      }
      WaitResult r = WaitOnce(options_.inputFd, NextDeviceEvent());
      RunDevices();
      CheckBreak();
      if (r.inputReady || r.inputGone) editor.TakeByte();
      // A terminal that hung up and left readline without a line: its end.
      if (r.inputGone && !editor.Finished()) {
        editor.Abort(false);
        break;
      }
    }
  } catch (const CtrlBreak&) {
    editor.Abort(true);
    terminal_.Reapply();
    throw;
  }
  terminal_.Reapply();
  std::string rest = editor.TakeTypedAhead();
  keyboard_.Accept(rest.data(), rest.size(), NowMicros());
  return editor.TakeLine(use == LineUse::kCommand);
}

std::FILE* RealHost::OpenFile(const std::string& name, const char* mode, FileOpenStatus& status) {
  return OpenFileResolved(name, mode, status);
}

std::optional<std::string> RealHost::GetEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

FileOpenStatus RealHost::ChangeDirectory(const std::string& path) {
  return ChangeDirectoryTo(path);
}

std::string RealHost::CurrentDirectory() {
  return CurrentDirectoryPath();
}

DirectoryListing RealHost::FindEntries(const std::string& pattern) {
  return FindDirectoryEntries(pattern);
}

ChildResult RealHost::RunChildProgram(const std::string& program) {
  std::fflush(stdout);
  screen_.Suspend();
  terminal_.RestoreOriginal();
  ChildResult result = SpawnAndWait(program);
  terminal_.Reapply();
  screen_.Resume();
  return result;
}

void RealHost::ClearScreen() {
  if (screen_.Shown()) {
    screen_.Cells().Clear();
    return;
  }
  // Escape sequences would only litter a file or a pipe.
  if (::isatty(options_.outputFd) != 1) return;
  WriteStdout("\x1b[H\x1b[2J");
}

std::unique_ptr<SerialDevice> RealHost::OpenSerialDevice(const std::string& path,
                                                         std::string& error) {
  if (!IsNetPortName(path)) return OpenTtySerialDevice(path, error, &breakSignal_);
  // Connecting may take seconds: ctrl-break ends the attempt.
  NetCancel cancel{wake_.ReadFd(), [this] {
                     wake_.Drain();
                     return breakSignal_.Take();
                   }};
  bool cancelled = false;
  std::unique_ptr<SerialDevice> device =
      OpenNetSerialDevice(path, cancel, NetPortTimeouts{}, error, cancelled, &breakSignal_);
  if (cancelled) throw CtrlBreak{};
  return device;
}

bool RealHost::IsRealUart(const std::string& path) {
  return IsRealUartDevice(path);
}

}  // namespace zav
