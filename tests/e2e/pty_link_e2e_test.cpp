// The program on a pty link in real time: loads against zav-sim, ctrl-C while
// a load is under way or a write is held up, and the port's settings after
// every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/zav_process.h"
#include "support/temp_folder.h"

namespace zav {
namespace {

using testing::NowMillis;
using testing::WriteHexImage;
using testing::ZavProcess;
using testing::ZavSimProcess;

constexpr char kPrompt[] = "zav> ";

// A pseudo-terminal whose master side the test holds and never reads.
class SilentPty {
 public:
  SilentPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    path_ = ptsname(master_);
    slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~SilentPty() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return slave_ >= 0; }
  const std::string& SlavePath() const { return path_; }
  int Slave() const { return slave_; }
  // Bytes written to the slave that the master has not read.
  int Unread() const {
    int count = 0;
    return ioctl(master_, FIONREAD, &count) == 0 ? count : -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

class PtyLinkTest : public ::testing::Test {
 protected:
  std::string Folder() const { return folder_.Root().string(); }
  std::string Image() const { return folder_.PathOf("image.hex"); }

  // Sends ctrl-C to a running command and measures how long until the
  // prompt after it shows.
  int64_t MillisFromCtrlCToPrompt(ZavProcess& zav, size_t promptsBefore) {
    const int64_t start = NowMillis();
    zav.Signal(SIGINT);
    EXPECT_TRUE(zav.AwaitCount(kPrompt, promptsBefore + 1, 20000)) << zav.Output();
    return NowMillis() - start;
  }

  testing::TempFolder folder_;
};

// What the program wrote after each prompt, in order.
std::vector<std::string> AnswersAfterPrompts(const std::string& output) {
  std::vector<std::string> answers;
  size_t at = output.find(kPrompt);
  while (at != std::string::npos) {
    const size_t from = at + std::strlen(kPrompt);
    at = output.find(kPrompt, from);
    answers.push_back(output.substr(from, at == std::string::npos ? at : at - from));
  }
  return answers;
}

struct LoadCase {
  const char* speed;
  uint32_t imageBytes;
};

// 32 KiB at 115200 baud; at 9600 a quarter of that, which crosses the line
// in about 20 s and still keeps the pty's buffer full for most of the load.
TEST_F(PtyLinkTest, ALoadSucceedsSilentlyAndTheNextWakeUpIsClean) {
  const LoadCase cases[] = {{"115200", 32768}, {"9600", 8192}};
  for (const LoadCase& c : cases) {
    const uint64_t characters = WriteHexImage(Image(), c.imageBytes);
    const double wireSeconds = static_cast<double>(characters) * 11 / std::stod(c.speed);
    ZavSimProcess sim;
    ASSERT_FALSE(sim.SlavePath().empty());
    ZavProcess zav("ZAV_COM1=" + sim.SlavePath(), Folder());
    ASSERT_TRUE(zav.Started());
    zav.Send(std::string("com 1\nspeed ") + c.speed + "\nstatus\nload image.hex\nstatus\n");
    const int boundMillis = static_cast<int>(wireSeconds * 1000 * 2) + 20000;
    ASSERT_TRUE(zav.AwaitCount(kPrompt, 6, boundMillis)) << c.speed << "\n" << zav.Output();
    zav.CloseInput();
    EXPECT_EQ(zav.Wait(10000), 1) << c.speed;
    const std::vector<std::string> answers = AnswersAfterPrompts(zav.Output());
    ASSERT_GE(answers.size(), 5u) << zav.Output();
    const std::string status = "   Microprocessor: QZ8302FP  ROM Version: 1.2\n";
    EXPECT_NE(answers[2].find(status), std::string::npos) << c.speed << "\n" << zav.Output();
    EXPECT_EQ(answers[3], "\n") << c.speed << ": LOAD says nothing when it worked";
    EXPECT_NE(answers[4].find(status), std::string::npos) << c.speed << "\n" << zav.Output();
  }
}

// PROGRAM with verifying and locking: every step, up to the lock, which the
// next command's register read then reports.
TEST_F(PtyLinkTest, ProgramWithVerifyAndLockingRunsToItsEnd) {
  std::filesystem::copy_file(std::string(ZAV_SOURCE_DIR) + "/examples/hello.hex",
                             folder_.PathOf("hello.hex"));
  folder_.Write("hello.cfg", "range 32k\npartition 4000\nlocking yes\nverify yes\n");
  ZavSimProcess sim;
  ASSERT_FALSE(sim.SlavePath().empty());
  ZavProcess zav("ZAV_COM1=" + sim.SlavePath(), Folder());
  zav.Send("com 1\nprogram hello.hex\nstatus\n");
  ASSERT_TRUE(zav.AwaitCount(kPrompt, 4, 60000)) << zav.Output();
  zav.CloseInput();
  EXPECT_EQ(zav.Wait(10000), 1);
  const std::vector<std::string> answers = AnswersAfterPrompts(zav.Output());
  ASSERT_GE(answers.size(), 3u) << zav.Output();
  EXPECT_TRUE(
      answers[1].ends_with("\nUnlocking...\nClearing MCON...\nSetting Range..."
                           "\nSetting Partition...\nLoading...\nVerifying...\nLocking...\n"))
      << answers[1];
  EXPECT_NE(answers[2].find("   Part is locked."), std::string::npos) << answers[2];
}

// zav-sim gone in the middle of a dump to a file: the command ends within
// its time-outs, names the partial file, and the earlier file is untouched.
TEST_F(PtyLinkTest, APartGoneDuringADumpLeavesTheEarlierFileAndNamesThePartialOne) {
  folder_.Write("out.hex", "earlier\n");
  const std::string partial = folder_.PathOf("out.hex.partial");
  std::optional<ZavSimProcess> sim(std::in_place);
  ASSERT_FALSE(sim->SlavePath().empty());
  ZavProcess zav("ZAV_COM1=" + sim->SlavePath(), Folder());
  zav.Send("com 1\ndump 0 3fff >out.hex\n");
  ASSERT_TRUE(zav.AwaitCount(kPrompt, 2, 20000)) << zav.Output();
  // Well into the dump, which takes about 45 s at 9600 baud.
  const int64_t end = NowMillis() + 20000;
  while (NowMillis() < end &&
         (!std::filesystem::exists(partial) || std::filesystem::file_size(partial) < 4096)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(std::filesystem::exists(partial)) << zav.Output();
  ASSERT_GE(std::filesystem::file_size(partial), 4096u);
  sim.reset();
  ASSERT_TRUE(zav.AwaitCount(kPrompt, 3, 30000)) << zav.Output();
  const std::vector<std::string> answers = AnswersAfterPrompts(zav.Output());
  EXPECT_NE(answers[1].find("   Read-out incomplete: the bytes from "), std::string::npos)
      << answers[1];
  EXPECT_NE(answers[1].find("   The partial read-out is in out.hex.partial\n"), std::string::npos)
      << answers[1];
  EXPECT_EQ(folder_.Read("out.hex"), "earlier\n");
  zav.CloseInput();
  zav.Wait(10000);
}

TEST_F(PtyLinkTest, CtrlCDuringALoadReturnsToThePromptAtOnce) {
  WriteHexImage(Image(), 65536);
  ZavSimProcess sim;
  ASSERT_FALSE(sim.SlavePath().empty());
  ZavProcess zav("ZAV_COM1=" + sim.SlavePath(), Folder());
  zav.Send("com 1\nload image.hex\n");
  ASSERT_TRUE(zav.AwaitCount(kPrompt, 2, 20000)) << zav.Output();
  // Well into the three minutes that 64 KiB take at 9600 baud.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_EQ(zav.Count(kPrompt), 2u) << zav.Output();
  EXPECT_LE(MillisFromCtrlCToPrompt(zav, 2), 500);
  zav.Send("exit\n");
  EXPECT_EQ(zav.Wait(10000), 1) << zav.Output();
}

TEST_F(PtyLinkTest, CtrlCWhileAWriteIsHeldUpReturnsToThePromptAtOnce) {
  WriteHexImage(Image(), 65536);
  SilentPty pty;
  ASSERT_TRUE(pty.ok());
  ZavProcess zav("ZAV_COM1=" + pty.SlavePath(), Folder());
  zav.Send("com 1\nload image.hex\n");
  ASSERT_TRUE(zav.AwaitCount(kPrompt, 2, 20000)) << zav.Output();
  // Held up: the pty is full and stays so.
  int previous = -1;
  const int64_t end = NowMillis() + 20000;
  while (NowMillis() < end && (pty.Unread() <= 0 || pty.Unread() != previous)) {
    previous = pty.Unread();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_GT(previous, 0);
  ASSERT_EQ(zav.Count(kPrompt), 2u) << zav.Output();
  EXPECT_LE(MillisFromCtrlCToPrompt(zav, 2), 500);
  zav.Send("exit\n");
  EXPECT_EQ(zav.Wait(10000), 1) << zav.Output();
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

enum class WayOut { kExitCommand, kEndOfInput, kTerminated };

struct WayOutCase {
  WayOut way;
  const char* name;
  int status;
};

TEST_F(PtyLinkTest, ThePortSettingsAreTheOnesFoundAfterEveryWayOut) {
  const WayOutCase cases[] = {
      {WayOut::kExitCommand, "EXIT", 1},
      {WayOut::kEndOfInput, "end of input", 1},
      {WayOut::kTerminated, "SIGTERM", 128 + SIGTERM},
  };
  for (const WayOutCase& c : cases) {
    SilentPty pty;
    ASSERT_TRUE(pty.ok());
    // A cooked line at 1200 baud that hangs up on close: far from what the
    // program sets.
    termios found{};
    ASSERT_EQ(tcgetattr(pty.Slave(), &found), 0);
    found.c_lflag |= ICANON | ECHO;
    found.c_cflag |= HUPCL;
    cfsetispeed(&found, B1200);
    cfsetospeed(&found, B1200);
    ASSERT_EQ(tcsetattr(pty.Slave(), TCSANOW, &found), 0);
    ASSERT_EQ(tcgetattr(pty.Slave(), &found), 0);

    ZavProcess zav("ZAV_COM1=" + pty.SlavePath(), Folder());
    zav.Send("com 1\n");
    termios now{};
    const int64_t end = NowMillis() + 20000;
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ASSERT_EQ(tcgetattr(pty.Slave(), &now), 0);
    } while (SameSettings(now, found) && NowMillis() < end);
    ASSERT_FALSE(SameSettings(now, found)) << c.name << ": the port was never set";
    ASSERT_TRUE(zav.AwaitCount(kPrompt, 2, 20000)) << c.name << "\n" << zav.Output();

    if (c.way == WayOut::kExitCommand) zav.Send("exit\n");
    if (c.way == WayOut::kEndOfInput) zav.CloseInput();
    if (c.way == WayOut::kTerminated) zav.Signal(SIGTERM);
    EXPECT_EQ(zav.Wait(10000), c.status) << c.name << "\n" << zav.Output();
    ASSERT_EQ(tcgetattr(pty.Slave(), &now), 0);
    EXPECT_TRUE(SameSettings(now, found)) << c.name;
  }
}

}  // namespace
}  // namespace zav
