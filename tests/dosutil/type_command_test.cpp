/*
 * Tests TYPE on files written into the temporary folder: carriage returns are dropped, output
 * stops at the end-of-file mark and ends with one extra newline, and long lines stay whole. It
 * also checks that open and read failures are reported and that ctrl-C and ctrl-S are served
 * between lines.
 */
#include <filesystem>
#include <string>

#include "dosutil/dos_utilities.h"
#include "dosutil/dos_utilities_fixture.h"

namespace zav::testing {
namespace {

using TypeTest = DosUtilitiesTest;

TEST_F(TypeTest, ShowsTextWithoutCarriageReturnsUpToTheEndOfFileMark) {
  struct TypeCase {
    const char* content;
    const char* shown;
  };
  // Every output ends with one added newline, so an empty file shows just "\n" and text after the
  // mark never appears.
  const TypeCase cases[] = {
      {"first\r\nsecond\r\n", "first\nsecond\n\n"},
      {"line\r\n\x1a"
       "after the mark\r\n",
       "line\n\n"},
      {"no newline at the end", "no newline at the end\n"},
      {"", "\n"},
  };
  for (const TypeCase& c : cases) {
    Write("text.txt", c.content);
    EXPECT_EQ(Run(TypeCommand, "type text.txt"), 1) << c.content;
    EXPECT_EQ(host.TakeOutput(), c.shown) << c.content;
  }
}

TEST_F(TypeTest, ALineLongerThanAChunkComesOutWhole) {
  const std::string line(450, 'q');
  Write("Long.TXT", line + "\r\nend\r\n");
  EXPECT_EQ(Run(TypeCommand, "type long.txt"), 1);
  EXPECT_EQ(host.TakeOutput(), line + "\nend\n\n");
}

TEST_F(TypeTest, AFileThatCannotBeOpenedIsReported) {
  EXPECT_EQ(Run(TypeCommand, "type missing.txt"), 0);
  EXPECT_EQ(host.TakeOutput(), "   Unable to open file: missing.txt\n");
  std::filesystem::create_directory("folder");
  // A directory cannot be opened as a file either, and it gets the same message.
  EXPECT_EQ(Run(TypeCommand, "type folder"), 0);
  EXPECT_EQ(host.TakeOutput(), "   Unable to open file: folder\n");
}

TEST_F(TypeTest, ACriticalErrorOnTheFirstReadIsReported) {
  // Reading a process's memory at address 0 fails with EIO, a device-level error.
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  // This file opens but its first read fails, so the critical-error path runs; TYPE returns 0 and
  // the flag ends up cleared.
  EXPECT_EQ(Run(TypeCommand, "type /proc/self/mem"), 0);
  EXPECT_EQ(host.TakeOutput(), "  Critical error occurred during read.\n");
  EXPECT_EQ(zav.shell.criticalError, 0);
}

TEST_F(TypeTest, CtrlCStopsAndCtrlSPausesUntilAKey) {
  Write("lines.txt", "one\ntwo\nthree\n");
  // The queued ctrl-C stops TYPE after the first line and is consumed, while the closing newline
  // still follows.
  host.QueueKeys("\x03");
  EXPECT_EQ(Run(TypeCommand, "type lines.txt"), 1);
  EXPECT_EQ(host.TakeOutput(), "one\n\n");
  EXPECT_FALSE(host.KeyAvailable());

  const uint64_t start = host.NowMicros();
  host.QueueKeys("\x13");
  host.ScheduleKey(start + 5'000'000, 0x03);  // the key that ends the pause is not a ctrl-C
  EXPECT_EQ(Run(TypeCommand, "type lines.txt"), 1);
  EXPECT_GE(host.NowMicros(), start + 5'000'000);
  EXPECT_EQ(host.TakeOutput(), "one\ntwo\nthree\n\n");
}

}  // namespace
}  // namespace zav::testing
