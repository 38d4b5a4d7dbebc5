// RealHost on a terminal: a pseudo-terminal stands in for the user's, the
// test types into its master side and reads the screen from it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "fd_collector.h"
#include "platform/real_host.h"

namespace zav {
namespace {

class RealHostTerminalTest : public ::testing::Test {
 protected:
  RealHostTerminalTest() {
    // A plain terminal and no personal key bindings: the same editing for everyone.
    ::setenv("TERM", "dumb", 1);
    ::setenv("INPUTRC", "/dev/null", 1);
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(::grantpt(master_), 0);
    EXPECT_EQ(::unlockpt(master_), 0);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave_, 0);
    EXPECT_EQ(::tcgetattr(slave_, &original_), 0);
    screen_ = std::make_unique<FdCollector>(master_);
    host_ = std::make_unique<RealHost>(RealHostOptions{slave_, slave_});
  }
  ~RealHostTerminalTest() override {
    host_.reset();
    screen_->Stop();
    ::close(slave_);
    ::close(master_);
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  std::string Line(size_t capacity = 190) {
    std::vector<char> buffer(capacity);
    if (!host_->ReadLine("\nzav> ", buffer.data(), capacity, LineUse::kCommand)) return "<end>";
    return buffer.data();
  }
  // Waits (idle-blocking in the host) until a key is there.
  void AwaitKey() {
    for (int i = 0; i < 2000 && !host_->KeyAvailable(); ++i) host_->Idle();
    ASSERT_TRUE(host_->KeyAvailable());
  }
  struct termios Settings() {
    struct termios t;
    EXPECT_EQ(::tcgetattr(slave_, &t), 0);
    return t;
  }
  void ExpectCbreak() {
    struct termios t = Settings();
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(t.c_lflag & ISIG, 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);
  }

  int master_ = -1, slave_ = -1;
  struct termios original_;
  std::unique_ptr<FdCollector> screen_;
  std::unique_ptr<RealHost> host_;
};

TEST_F(RealHostTerminalTest, LinesAreEditedAndRecalled) {
  EXPECT_TRUE(host_->StdinIsTerminal());
  ExpectCbreak();
  Type("hellp\x7fo\r");
  EXPECT_EQ(Line(), "hello\n");
  // The prompt's newline came first, then the prompt, then the echo.
  EXPECT_TRUE(screen_->WaitFor("\r\nzav> hell"));
  // ctrl-P recalls the line before.
  Type("\x10\r");
  EXPECT_EQ(Line(), "hello\n");
  // An answer to a dialogue is edited too, but stays out of the history.
  Type("12\r");
  std::vector<char> answer(190);
  ASSERT_TRUE(host_->ReadLine("   0040  00:", answer.data(), answer.size(), LineUse::kAnswer));
  EXPECT_STREQ(answer.data(), "12\n");
  Type("\x10\r");
  EXPECT_EQ(Line(), "hello\n");
  // While a command runs, the terminal is back in cbreak mode.
  ExpectCbreak();
}

TEST_F(RealHostTerminalTest, AForgottenLineIsNotRecalled) {
  Type("hello\r");
  EXPECT_EQ(Line(), "hello\n");
  Type("secret\r");
  EXPECT_EQ(Line(), "secret\n");
  host_->ForgetLastLine();
  // ctrl-P recalls the line before the forgotten one.
  Type("\x10\r");
  EXPECT_EQ(Line(), "hello\n");
}

TEST_F(RealHostTerminalTest, LongLineComesInPiecesWithThePromptAgain) {
  Type(std::string(200, 'w') + "\r");
  EXPECT_EQ(Line(), std::string(189, 'w'));
  size_t before = screen_->Size();
  EXPECT_EQ(Line(), std::string(11, 'w') + "\n");
  // The second piece was not read from the terminal, yet the prompt shows.
  EXPECT_TRUE(screen_->WaitFor("zav> ", before));
}

TEST_F(RealHostTerminalTest, EndOfInputOnAnEmptyLine) {
  Type("\x04");
  EXPECT_EQ(Line(), "<end>");
}

TEST_F(RealHostTerminalTest, KeysArriveAsPcCodes) {
  Type("\x1b[A");
  AwaitKey();
  EXPECT_EQ(host_->PeekKey(), 0);
  EXPECT_EQ(host_->ReadKey(), 0);
  EXPECT_EQ(host_->ReadKey(), 0x48);
  // Enter, ctrl-S (not taken by the terminal for flow control), backspace.
  Type("\r\x13\x7f");
  EXPECT_EQ(host_->ReadKey(), 0x0D);
  EXPECT_EQ(host_->ReadKey(), 0x13);
  EXPECT_EQ(host_->ReadKey(), 0x08);
  // A lone ESC is the Escape key once the pause has passed.
  Type("\x1b");
  EXPECT_EQ(host_->ReadKey(), 0x1B);
  EXPECT_FALSE(host_->KeyAvailable());
}

TEST_F(RealHostTerminalTest, KeysTypedAheadBelongToTheNextLine) {
  Type("ab");
  AwaitKey();
  Type("c\rnext");
  EXPECT_EQ(Line(), "abc\n");
  // What the line did not need stays for the command that runs next.
  AwaitKey();
  EXPECT_EQ(host_->ReadKey(), 'n');
}

TEST_F(RealHostTerminalTest, CtrlBreakAbandonsTheLineBeingEdited) {
  std::thread breaker([this] {
    if (!screen_->WaitFor("zav> ")) return;
    Type("abc");
    if (screen_->WaitFor("zav> abc")) ::kill(::getpid(), SIGINT);
  });
  EXPECT_THROW(Line(), CtrlBreak);
  breaker.join();
  ExpectCbreak();
  // The abandoned text stays, ctrl-C is echoed, and what the shell writes
  // next begins on a line of its own.
  host_->WriteStdout("<CTRL Break>");
  EXPECT_TRUE(screen_->WaitFor("zav> abc^C\r\n"));
  EXPECT_TRUE(screen_->WaitFor("<CTRL Break>"));
  std::string screen = screen_->Text();
  EXPECT_EQ(screen.substr(screen.find("^C")), "^C\r\n<CTRL Break>");
  // The abandoned text is gone; the next line is read afresh.
  Type("xyz\r");
  EXPECT_EQ(Line(), "xyz\n");
}

TEST_F(RealHostTerminalTest, CtrlBreakAtTheFirstPromptBeforeAnyKey) {
  // The first prompt is written before the line editor is set up; a break
  // while it waits for the first key looks as it does at any other prompt.
  std::thread breaker([this] {
    if (screen_->WaitFor("\r\nzav> ")) ::kill(::getpid(), SIGINT);
  });
  EXPECT_THROW(Line(), CtrlBreak);
  breaker.join();
  ExpectCbreak();
  host_->WriteStdout("<CTRL Break>");
  EXPECT_TRUE(screen_->WaitFor("zav> ^C\r\n<CTRL Break>"));
  // The line editor set up afterwards edits and recalls.
  Type("hellp\x7fo\r");
  EXPECT_EQ(Line(), "hello\n");
  Type("\x10\r");
  EXPECT_EQ(Line(), "hello\n");
}

// In raw keys ctrl-C is a key for the target and ctrl-\ is the terminal's
// interrupt character (the ctrl-break), never a key.
TEST_F(RealHostTerminalTest, RawKeysTakeCtrlCAsAKeyAndCtrlBackslashAsTheBreak) {
  host_->SetRawKeys(true);
  EXPECT_EQ(Settings().c_cc[VINTR], 0x1C);
  EXPECT_NE(Settings().c_lflag & ISIG, 0u);
  Type("\x03");
  AwaitKey();
  EXPECT_EQ(host_->ReadKey(), 0x03);
  Type("\x1c");
  Type("z");
  AwaitKey();
  EXPECT_EQ(host_->ReadKey(), 'z');
  host_->SetRawKeys(false);
  EXPECT_EQ(Settings().c_cc[VINTR], original_.c_cc[VINTR]);
}

TEST_F(RealHostTerminalTest, RawKeysAndTheOriginalSettingsComeBack) {
  host_->SetRawKeys(true);
  EXPECT_EQ(Settings().c_cc[VSUSP], _POSIX_VDISABLE);
  host_->SetRawKeys(false);
  EXPECT_NE(Settings().c_lflag & ISIG, 0u);
  host_->SuspendTerminal();
  EXPECT_EQ(Settings().c_lflag, original_.c_lflag);
  host_->ResumeTerminal();
  ExpectCbreak();
  host_.reset();
  struct termios after = Settings();
  EXPECT_EQ(after.c_lflag, original_.c_lflag);
  EXPECT_EQ(after.c_iflag, original_.c_iflag);
  EXPECT_EQ(after.c_cc[VMIN], original_.c_cc[VMIN]);
}

}  // namespace
}  // namespace zav
