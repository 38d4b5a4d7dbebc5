// The screen of cells on a real terminal: a pseudo-terminal of a chosen size
// stands in for the user's, and the test reads what reaches it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "fd_collector.h"
#include "platform/real_host.h"
#include "platform/screen_sequences.h"

namespace zav {
namespace {

// In standard ANSI terms this resets attributes, homes the cursor and clears the display; the
// tests take it as the sign that the cells are painted afresh.
constexpr char kRepaint[] = "\x1b[0m\x1b[H\x1b[2J";

// Opens a pseudo-terminal pair: the host gets the slave as its terminal and the test reads the
// master. The slave's settings are saved before any host touches them, so later checks can compare
// against them.
class Pty {
 public:
  explicit Pty(ScreenSize size) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(::grantpt(master), 0);
    EXPECT_EQ(::unlockpt(master), 0);
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
    EXPECT_EQ(::tcgetattr(slave, &original), 0);
    Resize(size);
  }
  ~Pty() {
    ::close(slave);
    ::close(master);
  }
  // Sets the window size on the master; asking the slave for its size afterwards gives these rows
  // and columns.
  void Resize(ScreenSize size) {
    struct winsize w {};
    w.ws_row = size.rows;
    w.ws_col = size.columns;
    EXPECT_EQ(::ioctl(master, TIOCSWINSZ, &w), 0);
  }
  int master = -1;
  int slave = -1;
  struct termios original {};
};

class RealHostScreenTest : public ::testing::Test {
 protected:
  RealHostScreenTest() {
    ::setenv("TERM", "dumb", 1);
    ::setenv("INPUTRC", "/dev/null", 1);
    screen_ = std::make_unique<FdCollector>(pty_.master);
    host_ = std::make_unique<RealHost>(RealHostOptions{pty_.slave, pty_.slave});
  }
  // The host goes first so whatever it writes on leaving still reaches the collector, which is
  // stopped only after.
  ~RealHostScreenTest() override {
    host_.reset();
    screen_->Stop();
  }
  // Waits for `text` after everything that came so far is taken as seen.
  bool WaitForNew(const std::string& text) { return screen_->WaitFor(text, seen_); }
  // Later WaitForNew calls then match only output written after this point.
  void MarkSeen() { seen_ = screen_->Size(); }

  // Declared before screen_ and host_, so the terminal exists when they are built and is destroyed
  // after both.
  Pty pty_{{25, 80}};
  std::unique_ptr<FdCollector> screen_;
  std::unique_ptr<RealHost> host_;
  size_t seen_ = 0;
};

TEST_F(RealHostScreenTest, ChangedCellsReachTheTerminalBeforeTheProgramWaits) {
  EXPECT_EQ(host_->TerminalSize(), (ScreenSize{25, 80}));
  host_->ShowVideo(true);
  ASSERT_TRUE(WaitForNew(std::string(kEnterCellScreen) + kRepaint));
  ASSERT_TRUE(WaitForNew("\x1b[?25h"));  // the end of the first full paint
  MarkSeen();
  host_->Video().PutCells(3, 4, std::vector<VideoCell>{{'H', 0x1B}, {'i', 0x1B}});
  host_->Idle();
  // Zero-based row 3, column 4 becomes the one-based position 4;5; attribute 0x1B, blue behind
  // bright cyan in the PC attribute byte, becomes 96;44; the cursor, still at 0,0, goes to 1;1,
  // and the update is framed by hiding and then showing it.
  EXPECT_TRUE(WaitForNew("\x1b[?25l\x1b[4;5H\x1b[96;44mHi\x1b[1;1H\x1b[?25h"));
  // Leaving gives the line screen back; clearing it is a plain clear again.
  MarkSeen();
  host_->ShowVideo(false);
  host_->ClearScreen();
  EXPECT_TRUE(WaitForNew(std::string(kLeaveCellScreen) + "\x1b[H\x1b[2J"));
}

// A program that outruns a flood waits between every few kilobytes; the
// terminal gets one update per interval, not one per wait, and a wait that
// runs to its end leaves it up to date.
TEST_F(RealHostScreenTest, ChangesBetweenShortWaitsAreSentOncePerInterval) {
  host_->ShowVideo(true);
  ASSERT_TRUE(WaitForNew("\x1b[?25h"));
  MarkSeen();
  constexpr int kWaits = 200;
  for (int i = 0; i < kWaits; ++i) {
    host_->Video().Put(0, 0, static_cast<uint8_t>('a' + i % 26), 0x1B);
    host_->Wake();
    host_->Idle();  // ends at once: woken
  }
  host_->Video().Put(0, 0, '!', 0x1B);
  host_->Idle();
  // This last Idle is not woken, so it runs to its end and must leave the '!' on the terminal.
  ASSERT_TRUE(WaitForNew("!\x1b[1;1H\x1b[?25h"));
  const std::string sent = screen_->Text().substr(seen_);
  size_t updates = 0;
  for (size_t at = sent.find("\x1b[?25l"); at != std::string::npos;
       at = sent.find("\x1b[?25l", at + 1)) {
    ++updates;
  }
  // Each update begins by hiding the cursor, so counting those marks counts updates; 200 waits
  // must give fewer than 50.
  EXPECT_LT(updates, kWaits / 4u);
}

TEST_F(RealHostScreenTest, ALineEditedOverTheCellsIsPaintedOver) {
  host_->ShowVideo(true);
  ASSERT_TRUE(WaitForNew("\x1b[?25h"));
  MarkSeen();
  // Typed as a user would; the carriage return ends the line, which comes back ending in a
  // newline. Its echo draws over the cells, so the next Idle must repaint them all.
  ASSERT_EQ(::write(pty_.master, "abc\r", 4), 4);
  char line[32];
  ASSERT_TRUE(host_->ReadLine("? ", line, sizeof line, LineUse::kAnswer));
  EXPECT_STREQ(line, "abc\n");
  ASSERT_TRUE(WaitForNew("abc"));
  MarkSeen();
  host_->Idle();
  EXPECT_TRUE(WaitForNew(kRepaint));
}

TEST_F(RealHostScreenTest, ClearingTheScreenWhileShownClearsTheCells) {
  host_->ShowVideo(true);
  host_->Video().Put(0, 0, 'x', 0x1B);
  host_->Video().SetCursor(5, 5);
  host_->ClearScreen();
  EXPECT_EQ(host_->Video().At(0, 0), VideoCell{});
  EXPECT_EQ(host_->Video().CursorRow(), 0);
}

TEST_F(RealHostScreenTest, ATerminalTooSmallGetsAMessageUntilItIsLargeEnough) {
  pty_.Resize({24, 80});
  EXPECT_EQ(host_->TerminalSize(), (ScreenSize{24, 80}));
  host_->ShowVideo(true);
  // With 24 rows, fewer than the 25 the cells have, a message naming the actual size is shown
  // instead; once the terminal grows, an Idle repaints the cells.
  ASSERT_TRUE(WaitForNew("This one has 80x24."));
  MarkSeen();
  pty_.Resize({30, 100});
  host_->Idle();
  EXPECT_TRUE(WaitForNew(kRepaint));
}

TEST_F(RealHostScreenTest, AChildProgramFindsASaneTerminalAndTheCellsComeBack) {
  host_->ShowVideo(true);
  host_->Video().SetCursor(10, 20);
  ASSERT_TRUE(WaitForNew("\x1b[?25h"));
  MarkSeen();
  ChildResult result = host_->RunChildProgram("true");
  EXPECT_TRUE(result.started);
  // SetCursor(10, 20) comes back as the one-based position 11;21, written after the sane line
  // output for the child.
  EXPECT_TRUE(WaitForNew(std::string(kSaneLineOutput) + "\x1b[11;21H"));
  EXPECT_TRUE(WaitForNew(std::string(kEnterCellScreen) + kRepaint));
}

TEST_F(RealHostScreenTest, TheEndOfTheProgramLeavesTheCellScreen) {
  host_->ShowVideo(true);
  ASSERT_TRUE(WaitForNew("\x1b[?25h"));
  MarkSeen();
  host_.reset();
  EXPECT_TRUE(WaitForNew(kLeaveCellScreen));
}

TEST(RealHostScreenSignalTest, AFatalSignalLeavesTheCellScreenAndTheSettings) {
  Pty pty({25, 80});
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RealHost host(RealHostOptions{pty.slave, pty.slave});
    host.SetRawKeys(true);
    host.ShowVideo(true);
    ::raise(SIGTERM);
    ::_exit(0);  // not reached: the signal ends the program
  }
  FdCollector screen(pty.master);
  int status = 0;
  // Once the child is gone, the leaving sequence must be the last thing written and the slave's
  // line and input flags must match those saved before the child's host changed them.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  ASSERT_TRUE(screen.WaitFor(kLeaveCellScreen));
  std::string text = screen.Text();
  EXPECT_EQ(text.substr(text.size() - (sizeof kLeaveCellScreen - 1)), kLeaveCellScreen);
  struct termios after {};
  ASSERT_EQ(::tcgetattr(pty.slave, &after), 0);
  EXPECT_EQ(after.c_lflag, pty.original.c_lflag);
  EXPECT_EQ(after.c_iflag, pty.original.c_iflag);
}

TEST(RealHostScreenPipeTest, WithoutATerminalNothingIsShown) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  {
    RealHost host(RealHostOptions{pipeFds[0], pipeFds[1]});
    EXPECT_EQ(host.TerminalSize(), ScreenSize{});
    EXPECT_EQ(host.Video().Rows(), 25);
    EXPECT_EQ(host.Video().Columns(), 80);
    host.ShowVideo(true);
    host.Video().Put(0, 0, 'x', 0x07);
    host.RefreshVideo();
  }
  ::close(pipeFds[1]);
  char byte;
  // A read of 0 is end of file: with the write end closed, it shows that nothing the host did put
  // a byte into the pipe.
  EXPECT_EQ(::read(pipeFds[0], &byte, 1), 0);
  ::close(pipeFds[0]);
}

}  // namespace
}  // namespace zav
