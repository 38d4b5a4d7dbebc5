// The built program on a pseudo-terminal ends in each way that can be caught
// and leaves the terminal as it found it: line settings back, and no output
// mode (bracketed paste) left switched on.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

constexpr char kPasteOn[] = "\033[?2004h";
constexpr char kPasteOff[] = "\033[?2004l";

// zav on a fresh pseudo-terminal, as a user at an xterm would start it.
class ZavOnTerminal {
 public:
  ZavOnTerminal() {
    // The settings a new terminal starts with, fixed before the program can
    // change them.
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
    tcgetattr(slave, &start_);
    close(master);
    close(slave);
    pid_ = forkpty(&master_, nullptr, &start_, nullptr);
    if (pid_ == 0) {
      setenv("TERM", "xterm", 1);
      setenv("INPUTRC", "/dev/null", 1);
      execl(ZAV_BINARY, ZAV_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ZavOnTerminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool Started() const { return pid_ > 0 && master_ >= 0; }

  // Reads the screen until `text` has come (true) or the terminal closed.
  bool ReadUntil(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (screen_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) continue;
      char buffer[512];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;  // the program closed the terminal
      screen_.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void Signal(int signal) { kill(pid_, signal); }
  // Reads the screen to its end and returns how the program ended.
  int Finish() {
    ReadUntil(std::string(1, '\0'));  // stops when the terminal closes
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  const std::string& Screen() const { return screen_; }
  const struct termios& Start() const { return start_; }
  struct termios Settings() const {
    struct termios t {};
    tcgetattr(master_, &t);
    return t;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  struct termios start_ {};
  std::string screen_;
};

TEST(TerminalOnExit, EveryCaughtWayOutLeavesTheTerminalClean) {
  // At the first prompt the line editor is not set up yet (it starts with
  // the first key); an empty line brings a prompt the editor draws.
  const struct {
    const char* how;
    bool atEditorPrompt;
    int signal;        // sent at the prompt, or 0
    const char* keys;  // typed at the prompt otherwise
    bool killedBySignal;
  } cases[] = {
      {"SIGTERM at the first prompt", false, SIGTERM, "", true},
      {"SIGTERM", true, SIGTERM, "", true},
      {"SIGHUP", true, SIGHUP, "", true},
      {"typed half a line, then SIGTERM", false, SIGTERM, "stat", true},
      {"EXIT", true, 0, "exit\r", false},
      {"end of input", true, 0, "\x04", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ZavOnTerminal zav;
    ASSERT_TRUE(zav.Started());
    ASSERT_TRUE(zav.ReadUntil("zav> ")) << zav.Screen();
    if (c.atEditorPrompt) {
      zav.Type("\r");
      ASSERT_TRUE(zav.ReadUntil(std::string(kPasteOn) + "zav> ")) << zav.Screen();
    }
    zav.Type(c.keys);
    // readline, and with it bracketed paste, starts with the first key.
    const bool editorStarted = c.atEditorPrompt || c.keys[0] != '\0';
    if (c.signal != 0) {
      if (c.keys[0] != '\0') {
        ASSERT_TRUE(zav.ReadUntil(std::string(kPasteOn) + c.keys)) << zav.Screen();
      }
      zav.Signal(c.signal);
    }
    const int status = zav.Finish();
    if (c.killedBySignal) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status)) << status;
    }
    const std::string& screen = zav.Screen();
    const size_t lastOn = screen.rfind(kPasteOn);
    if (editorStarted) {
      ASSERT_NE(lastOn, std::string::npos) << screen;
      EXPECT_NE(screen.find(kPasteOff, lastOn), std::string::npos) << screen;
    } else {
      EXPECT_EQ(lastOn, std::string::npos) << screen;
    }
    const struct termios after = zav.Settings();
    EXPECT_EQ(after.c_lflag, zav.Start().c_lflag);
    EXPECT_EQ(after.c_iflag, zav.Start().c_iflag);
  }
}

}  // namespace
