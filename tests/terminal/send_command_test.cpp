#include "terminal/send_command.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"
#include "terminal/capture_buffer.h"
#include "terminal/terminal_fixture.h"

namespace zav::testing {
namespace {

class SendTest : public TerminalTest {
 protected:
  SendTest() { OpenTerminalWindow(); }
  // SENDs a file holding `content`; what went on the line.
  std::string Sent(const std::string& content, int16_t expectedResult = 1) {
    std::string path = folder.Write("file.txt", content);
    Port().written.clear();
    EXPECT_EQ(Run(SendCommand, ("send " + path).c_str()), expectedResult);
    return Port().written;
  }

  TempFolder folder;
};

TEST_F(SendTest, LineFeedsGoOutAsCrLfAndEveryOtherByteAsRead) {
  struct Case {
    std::string file, wire;
  };
  const std::string longLine(450, 'q');
  const Case cases[] = {
      {"ab\r\ncd\r\n", "ab\r\r\ncd\r\r\n"},
      {"one\ntwo", "one\r\ntwo"},
      {std::string("a\0b\x1A\r\n", 6), std::string("a\0b\x1A\r\r\n", 7)},
      {longLine + "\n", longLine + "\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Sent(c.file), c.wire) << c.file.size();
}

TEST_F(SendTest, ChunksEndAfterALineFeedOrAt199Bytes) {
  std::string path = folder.Write("chunks.txt", std::string(250, 'x') + "\nab\n");
  UniqueFile file(std::fopen(path.c_str(), "rb"));
  EXPECT_EQ(ReadSendChunk(file.get()), std::string(199, 'x'));
  EXPECT_EQ(ReadSendChunk(file.get()), std::string(51, 'x') + "\n");
  EXPECT_EQ(ReadSendChunk(file.get()), "ab\n");
  EXPECT_EQ(ReadSendChunk(file.get()), "");
}

// The first key waiting is taken by the console's look at the keyboard when
// SEND writes its first line; SEND sees the ones after it.
TEST_F(SendTest, AnyKeyButSpaceAbortsAndSpacePausesAndResumes) {
  host.QueueKeys("   ");
  EXPECT_EQ(Sent("paused and resumed\n"), "paused and resumed\r\n");
  EXPECT_FALSE(host.KeyAvailable());
  host.QueueKeys("xx");
  EXPECT_EQ(Sent("never sent\n"), "");
  EXPECT_EQ(Line(2), "   <SEND Aborted>");
}

// The line paces SEND: a key pressed while a long file goes out stops it
// within a few characters of what the line has carried by then (9600 baud:
// about 87 characters in 100 ms), not after what the device would buffer.
TEST_F(SendTest, AnAbortStopsTheFileWhereTheLineIs) {
  host.ScheduleKey(host.NowMicros() + 100000, 'x');
  const size_t sent = Sent(std::string(2000, 'y') + "\n").size();
  EXPECT_GE(sent, 80u);
  EXPECT_LE(sent, 87u + 16u);
  EXPECT_EQ(Line(1), "   <SEND Aborted>");
}

TEST_F(SendTest, MissingFileSendsNothingAndFails) {
  Port().written.clear();
  EXPECT_EQ(Run(SendCommand, "send /no/such/file"), 0);
  EXPECT_EQ(Port().written, "");
  EXPECT_EQ(Line(0), "   Unable to open file: /no/such/file");
}

TEST_F(SendTest, EchoIsShownAndCapturedWhileSending) {
  Run(CaptureCommand, "capture on");
  Receive("echo\r\n");
  Sent("x\n");
  EXPECT_NE(Line(1).find("echo"), std::string::npos);
  ASSERT_NE(zav.capture.blocks[0], nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(zav.capture.blocks[0]->data.data()),
                        zav.capture.blocks[0]->count),
            "echo\r\n");
}

}  // namespace
}  // namespace zav::testing
