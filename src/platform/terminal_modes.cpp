#include "platform/terminal_modes.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/screen_sequences.h"

namespace zav {

namespace {

enum Setting { kOriginal = 0, kCbreakSetting = 1, kRawSetting = 2 };

constexpr std::array<int, 9> kFatalSignals = {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT,
                                              SIGSEGV, SIGBUS, SIGFPE,  SIGILL};

// What the atexit and signal handlers need. Written only while `active` is
// false (before the handlers can act); afterwards only `inForce` changes.
struct RestoreState {
  int fd = -1;
  struct termios settings[3];
  std::array<struct sigaction, kFatalSignals.size()> previousFatal;
  struct sigaction previousStop;
  std::atomic<bool> active{false};
  // Output modes in force (see NoteOutputModes); the lengths are stored last,
  // so a handler sees either no text or a whole one.
  int modesFd = -1;
  char redo[TerminalModes::kMostModeText + 1];
  char undo[TerminalModes::kMostModeText + 1];
  std::atomic<size_t> redoLength{0};
  std::atomic<size_t> undoLength{0};
  std::atomic<int> inForce{kOriginal};
  std::atomic<int> cellScreenFd{-1};
  std::atomic<bool> repaintRequested{false};
  bool atexitRegistered = false;
};

RestoreState& State() {
  static RestoreState state;
  return state;
}

void SetNow(int setting) {
  RestoreState& s = State();
  while (::tcsetattr(s.fd, TCSANOW, &s.settings[setting]) != 0 && errno == EINTR) {
  }
}

// Writes `length` bytes of `text` to the terminal; safe in a signal handler.
void WriteModeText(const char* text, size_t length) {
  const int fd = State().modesFd;
  while (length > 0) {
    const ssize_t n = ::write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

// Switches the noted output modes off, then puts the original settings back.
void RestoreOriginalNow() {
  RestoreState& s = State();
  WriteModeText(s.undo, s.undoLength.load());
  SetNow(kOriginal);
}

// Writes a whole escape sequence (async-signal-safe).
template <size_t N>
void WriteSequence(int fd, const char (&sequence)[N]) {
  size_t done = 0;
  while (done < N - 1) {
    ssize_t n = ::write(fd, sequence + done, N - 1 - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

// Gives the user the normal screen back when the screen of cells is shown.
void LeaveCellScreen() {
  int fd = State().cellScreenFd.load();
  if (fd >= 0) WriteSequence(fd, kLeaveCellScreen);
}

// Every way out: the normal screen, no output modes, the original settings.
void RestoreAll() {
  if (!State().active.load()) return;
  LeaveCellScreen();
  RestoreOriginalNow();
}

void RestoreAtExit() {
  RestoreAll();
}

bool IsFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
  RestoreState& s = State();
  RestoreAll();
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (kFatalSignals[i] == signal) ::sigaction(signal, &s.previousFatal[i], nullptr);
  }
  // A fault raised by the processor happens again when the handler returns,
  // now under the previous disposition; a signal that was sent is sent again.
  bool processorFault = IsFault(signal) && info != nullptr && info->si_code > 0;
  if (!processorFault) ::raise(signal);
}

void OnStop(int) {
  int savedErrno = errno;
  RestoreState& s = State();
  RestoreAll();
  ::kill(::getpid(), SIGSTOP);
  // Continued: the shell that resumed us has its own settings in force.
  if (s.active.load()) {
    SetNow(s.inForce.load());
    WriteModeText(s.redo, s.redoLength.load());
    int fd = s.cellScreenFd.load();
    if (fd >= 0) {
      WriteSequence(fd, kEnterCellScreen);
      s.repaintRequested.store(true);
    }
  }
  errno = savedErrno;
}

struct termios DeriveCbreak(const struct termios& original) {
  struct termios t = original;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  t.c_lflag |= ISIG;
  // Enter as CR (the PC's 0Dh), ctrl-S and ctrl-Q as keys, all eight bits.
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

struct termios DeriveRaw(const struct termios& original) {
  struct termios t = DeriveCbreak(original);
  // Ctrl-C and ctrl-Z become keys for the target; ctrl-\ takes over as the
  // interrupt (SIGINT, the ctrl-break), so a stuck command can still be left.
  t.c_cc[VINTR] = kCtrlBackslash;
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  t.c_cc[VSUSP] = _POSIX_VDISABLE;
  return t;
}

// Installs `action` for `signal` unless the program was started to ignore it
// (SIGHUP under nohup stays ignored); `previous` receives the disposition found.
void InstallHandler(int signal, struct sigaction action, struct sigaction& previous) {
  sigemptyset(&action.sa_mask);
  action.sa_flags |= SA_RESTART;
  ::sigaction(signal, nullptr, &previous);
  if (previous.sa_handler == SIG_IGN) return;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

TerminalModes::TerminalModes(int fd) {
  RestoreState& s = State();
  struct termios original;
  if (s.active.load() || ::isatty(fd) != 1 || ::tcgetattr(fd, &original) != 0) return;
  isTerminal_ = true;
  s.fd = fd;
  s.settings[kOriginal] = original;
  s.settings[kCbreakSetting] = DeriveCbreak(original);
  s.settings[kRawSetting] = DeriveRaw(original);
  s.inForce.store(kOriginal);
  struct sigaction fatal {};
  fatal.sa_sigaction = OnFatalSignal;
  fatal.sa_flags = SA_SIGINFO;
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    InstallHandler(kFatalSignals[i], fatal, s.previousFatal[i]);
  }
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  InstallHandler(SIGTSTP, stop, s.previousStop);
  if (!s.atexitRegistered) s.atexitRegistered = std::atexit(RestoreAtExit) == 0;
  s.active.store(true);
}

TerminalModes::~TerminalModes() {
  if (!isTerminal_) return;
  RestoreState& s = State();
  LeaveCellScreen();
  s.cellScreenFd.store(-1);
  RestoreOriginalNow();
  s.active.store(false);
  NoteOutputModes(-1, "", "");
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    struct sigaction current;
    ::sigaction(kFatalSignals[i], nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == OnFatalSignal) {
      ::sigaction(kFatalSignals[i], &s.previousFatal[i], nullptr);
    }
  }
  struct sigaction current;
  ::sigaction(SIGTSTP, nullptr, &current);
  if (current.sa_handler == OnStop) ::sigaction(SIGTSTP, &s.previousStop, nullptr);
}

void TerminalModes::NoteOutputModes(int fd, std::string_view redo, std::string_view undo) {
  RestoreState& s = State();
  s.redoLength.store(0);
  s.undoLength.store(0);
  if (redo.size() > kMostModeText || undo.size() > kMostModeText) return;
  s.modesFd = fd;
  redo.copy(s.redo, redo.size());
  undo.copy(s.undo, undo.size());
  s.redoLength.store(redo.size());
  s.undoLength.store(undo.size());
}

bool TerminalModes::Apply(KeyMode mode) {
  mode_ = mode == KeyMode::kRaw ? kRawSetting : kCbreakSetting;
  return Set(mode_);
}

bool TerminalModes::Use(KeyMode mode) {
  return Set(mode == KeyMode::kRaw ? kRawSetting : kCbreakSetting);
}

bool TerminalModes::Reapply() {
  return Set(mode_);
}

bool TerminalModes::RestoreOriginal() {
  return Set(kOriginal);
}

void TerminalModes::SetCellScreen(int fd) {
  if (isTerminal_) State().cellScreenFd.store(fd);
}

bool TerminalModes::TakeRepaintRequest() {
  return isTerminal_ && State().repaintRequested.exchange(false);
}

bool TerminalModes::Set(int setting) {
  if (!isTerminal_) return true;
  RestoreState& s = State();
  s.inForce.store(setting);
  int result;
  while ((result = ::tcsetattr(s.fd, TCSANOW, &s.settings[setting])) != 0 && errno == EINTR) {
  }
  return result == 0;
}

}  // namespace zav
