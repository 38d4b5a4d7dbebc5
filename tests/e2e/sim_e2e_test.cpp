// The built program against the simulated part: inside ZAV (the `sim` port)
// and served on a pseudo-terminal by zav-sim, as a user would run them.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

std::string ReadAll(std::FILE* pipe) {
  std::string output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  return output;
}

// Runs zav with `environment` prepended and `input` on standard input; returns
// its output and exit status.
std::pair<std::string, int> RunZav(const std::string& environment, const std::string& input,
                                   const std::string& arguments = "") {
  std::string command = "cd '" + std::string(ZAV_SOURCE_DIR) + "' && printf '" + input +
                        "' | env " + environment + " '" + ZAV_BINARY + "' " + arguments + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string output = ReadAll(pipe);
  int status = pclose(pipe);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

constexpr char kWorkedExampleStatus[] =
    "   Com: 1  Baud Rate:     9600    Dtr: ON \n"
    "   Microprocessor: QZ8301FP  ROM Version: 2.2\n"
    "   Variable - Range: 4000 (16K)  Partition: 2000 (8K)\n"
    "               Code: 2000 (8K)  Data: 2000 (8K)\n"
    "   CRC checking for range: 2000 (8K)\n"
    "zav> ";

TEST(SimEndToEnd, DemoScriptRunsOnTheBuiltInPart) {
  auto [output, status] = RunZav("ZAV_COM1=sim", "", "examples/demo.zav");
  EXPECT_EQ(status, 1);
  EXPECT_NE(output.find("   Microprocessor: QZ8301FP  ROM Version: 2.2\n"), std::string::npos)
      << output;
  EXPECT_NE(output.find("   Mcon:20 Rpctl:01 Msl:01 Crc:21 Calib:80 Rar:00 Rcr:00 Rtr:00"),
            std::string::npos)
      << output;
  // The main job: the example program loads and verifies.
  EXPECT_NE(output.find("   No Verification errors"), std::string::npos) << output;
  EXPECT_NE(output.find("0000  020006  LJMP  00006H\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
  EXPECT_EQ(output.find("not available"), std::string::npos) << output;
  EXPECT_EQ(output.find("Prompt not seen"), std::string::npos) << output;
}

TEST(SimEndToEnd, PortOptionsReachThePart) {
  auto [output, status] = RunZav("ZAV_COM2=sim:model=0,version=2.1,mcon=00", "com 2\\nstatus\\n");
  EXPECT_NE(output.find("   Microprocessor: QZ8300FP  ROM Version: 2.1\n"
                        "   Variable - Range: 2000 (8K)  Partition: 0 (0K)\n"
                        "               Code: 0 (0K)  Data: 2000 (8K)\n"
                        "   CAUTION: <Partition At ZERO>"),
            std::string::npos)
      << output;
}

TEST(SimEndToEnd, SilentPartIsReportedWithItsPort) {
  auto [output, status] = RunZav("ZAV_COM3=sim:silent", "com 3\\nread\\n");
  EXPECT_NE(output.find("\n   ERROR: Unable to communicate with target device."
                        "\n   (Is it powered up?  Is it connected to port 3?)"),
            std::string::npos)
      << output;
}

// zav-sim serves a part on a pseudo-terminal; zav opens that pty as a plain
// device path.
class ZavSimOnPty : public ::testing::Test {
 protected:
  void SetUp() override { Serve("model=2,version=1.2"); }
  // Starts zav-sim with `options` (ending the one before); path_ is its pty.
  void Serve(const std::string& options) {
    TearDown();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      execl(ZAV_SIM_BINARY, ZAV_SIM_BINARY, options.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    path_ = ReadFirstLine(out[0]);
    close(out[0]);
    ASSERT_EQ(path_.rfind("/dev/", 0), 0u) << "zav-sim printed: " << path_;
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }
  static std::string ReadFirstLine(int fd) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char c;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) continue;
      if (read(fd, &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    return line;
  }
  pid_t pid_ = -1;
  std::string path_;
};

TEST_F(ZavSimOnPty, LinkCommandsAndStatusWorkOverThePty) {
  // ECHO of a bare CR on an empty line restarts the dialogue on a pty; its
  // sign-on comes back within ECHO's 6 ticks at 9600 baud.
  auto [output, status] =
      RunZav("ZAV_COM1=" + path_, "com 1\\necho \\\\n\\nwait 3\\nstatus\\nread\\nexit\\n");
  EXPECT_EQ(status, 1);
  EXPECT_NE(output.find("QZ8302FP LOADER VER 1.2"), std::string::npos) << output;
  EXPECT_NE(output.find("   Microprocessor: QZ8302FP  ROM Version: 1.2\n"), std::string::npos)
      << output;
  EXPECT_NE(output.find("   Mcon:20 Rpctl:01 Msl:01"), std::string::npos) << output;
  EXPECT_EQ(output.find("Prompt not seen"), std::string::npos) << output;
}

TEST_F(ZavSimOnPty, WorkedExampleStatusOverThePtyMatchesTheBuiltInPart) {
  auto [viaPty, s1] = RunZav("ZAV_COM1=" + path_, "com 1\\nstatus\\n");
  auto [builtIn, s2] = RunZav("ZAV_COM1=sim:model=2,version=1.2", "com 1\\nstatus\\n");
  EXPECT_EQ(viaPty, builtIn);
  std::string expected = kWorkedExampleStatus;
  expected.replace(expected.find("QZ8301FP  ROM Version: 2.2"), 26, "QZ8302FP  ROM Version: 1.2");
  EXPECT_NE(viaPty.find(expected), std::string::npos) << viaPty;
}

// The loader may answer a memory request in records of any length up to 32
// bytes: VERIFY reads them all, in real time on the pty. The image goes into
// the part through its state file, loaded by the built-in part.
TEST_F(ZavSimOnPty, VerifyPassesWhateverTheLoadersRecordLength) {
  const std::string state = ::testing::TempDir() + "zav_verify_pty.state";
  std::remove(state.c_str());
  auto [loaded, s0] = RunZav("ZAV_COM1=sim:state=" + state, "com 1\\nload examples/hello.hex\\n");
  ASSERT_EQ(loaded.find("Prompt not seen"), std::string::npos) << loaded;
  ASSERT_EQ(loaded.find("Errors during"), std::string::npos) << loaded;
  for (int record : {1, 7, 8, 15, 16, 32}) {
    SCOPED_TRACE(record);
    Serve("record=" + std::to_string(record) + ",state=" + state);
    auto [output, status] = RunZav("ZAV_COM1=" + path_, "com 1\\nverify examples/hello.hex\\n");
    EXPECT_NE(output.find("zav>    No Verification errors"), std::string::npos) << output;
    EXPECT_EQ(output.find("CAUTION"), std::string::npos) << output;
    EXPECT_EQ(output.find("Address CmpVal"), std::string::npos) << output;
  }
  std::remove(state.c_str());
}

}  // namespace
