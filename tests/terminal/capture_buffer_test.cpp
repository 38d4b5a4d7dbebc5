/*
 * Tests the capture buffer: bytes stored into fixed-size blocks while capture is on, the free
 * space reported in K, and the save dialogue that writes everything stored to a file, discards it,
 * or keeps capturing when the file fails. Each test starts capture through CaptureCommand or
 * StartCapture, stores bytes, then saves or checks the free space. Storing past the last block
 * stops once with a message. A failed save keeps the stored bytes and capture on, so a later save
 * still gets every byte.
 */
#include "terminal/capture_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"
#include "terminal/terminal_fixture.h"

namespace zav::testing {
namespace {

class CaptureTest : public TerminalTest {
 protected:
  // Stores a whole string at once, as against StoreCaptureByte, which stores one byte and returns
  // whether it was kept.
  void Store(const std::string& bytes) {
    StoreCaptureBytes(zav, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // Runs the saving dialogue with `answer` typed at "   Filename: ".
  void SaveAnswering(const std::string& answer) {
    host.QueueInput(answer + "\n");
    SaveCapture(zav);
  }
  // Bytes across block ends, CR LF pairs and every value from 01h to 7Fh.
  static std::string Sample(size_t size) {
    std::string bytes;
    // Position i gives CR LF when i % 50 is 49 and otherwise the byte i % 127 + 1, so values run
    // from 01h to 7Fh and no NUL appears. The last pair may be cut by substr.
    for (size_t i = 0; bytes.size() < size; ++i) {
      bytes +=
          (i % 50 == 49) ? std::string("\r\n") : std::string(1, static_cast<char>(i % 127 + 1));
    }
    return bytes.substr(0, size);
  }

  TempFolder folder;
};

TEST_F(CaptureTest, SavesExactlyWhatWasStoredAcrossBlocksAndTurnsOff) {
  ASSERT_EQ(Run(CaptureCommand, "capture on"), 1);
  // 40 blocks make 640K, so each block counts 16K in CaptureFreeK.
  EXPECT_EQ(zav.capture.blockCount, 40);
  std::string sample = Sample(3 * kCaptureBlockBytes + 5);
  Store(sample.substr(0, 1000));
  for (char c : sample.substr(1000)) ASSERT_EQ(StoreCaptureByte(zav, static_cast<uint8_t>(c)), 1);
  // Three full blocks and 5 bytes leave 640 - 48 = 592. The partly filled fourth block still
  // counts as free.
  EXPECT_EQ(CaptureFreeK(zav), 640 - 3 * 16);
  host.TakeOutput();
  SaveAnswering(folder.PathOf("cap.bin"));
  EXPECT_EQ(host.TakeOutput(),
            "Enter filename to save capture buffer, CR to discard.\n   Filename: ");
  EXPECT_EQ(folder.Read("cap.bin"), sample);
  EXPECT_EQ(zav.capture.captureOn, 0);
  // A successful save turns capture off and frees the blocks.
  EXPECT_EQ(zav.capture.blocks[0], nullptr);
}

TEST_F(CaptureTest, AnExistingFileIsOverwrittenNotAppended) {
  folder.Write("cap.bin", std::string(100, 'z'));
  StartCapture(zav);
  Store("new");
  SaveAnswering(folder.PathOf("cap.bin"));
  EXPECT_EQ(folder.Read("cap.bin"), "new");
}

TEST_F(CaptureTest, EnterAloneOrNothingCapturedDiscardsWithoutAFile) {
  StartCapture(zav);
  Store("abc");
  SaveAnswering("");
  EXPECT_EQ(zav.capture.captureOn, 0);
  EXPECT_EQ(zav.capture.blocks[0], nullptr);

  StartCapture(zav);
  host.TakeOutput();
  // Turning capture off with nothing stored prints no save prompt.
  Run(CaptureCommand, "capture off");
  EXPECT_EQ(host.TakeOutput(), "");
  EXPECT_EQ(zav.capture.captureOn, 0);
}

// A file that cannot be opened or written loses nothing: capture goes on and
// a later save gets everything, the bytes stored in between too.
TEST_F(CaptureTest, FailedOpenOrWriteKeepsEveryByteAndCapturing) {
  struct Case {
    std::string name;
    std::string message;
  };
  // One case is a folder that does not exist, so opening fails. The other is /dev/full, which
  // opens but refuses the write.
  const Case cases[] = {
      {folder.PathOf("missing/cap.bin"),
       "\nUnable to open " + folder.PathOf("missing/cap.bin") + ".  Still capturing.\n"},
      {"/dev/full", "\nUnable to write /dev/full.  Still capturing.\n"},
  };
  for (const Case& c : cases) {
    StartCapture(zav);
    Store("first ");
    host.TakeOutput();
    SaveAnswering(c.name);
    EXPECT_NE(host.TakeOutput().find(c.message), std::string::npos) << c.name;
    EXPECT_EQ(zav.capture.captureOn, 1);
    EXPECT_EQ(zav.shell.criticalError, 0);
    Store("second");
    SaveAnswering(folder.PathOf("cap.bin"));
    EXPECT_EQ(folder.Read("cap.bin"), "first second") << c.name;
  }
}

TEST_F(CaptureTest, LastBlockFullStopsStoringOnceWithTheMessage) {
  StartCapture(zav);
  // This fills 39 blocks and all but one byte of the 40th, which still counts as 16K free.
  Store(std::string(39 * kCaptureBlockBytes + kCaptureBlockBytes - 1, 'a'));
  EXPECT_EQ(CaptureFreeK(zav), 16);
  host.TakeOutput();
  // The byte that fills the last block is kept and prints the message. Later bytes return 0
  // silently, and capture stays on with storing cleared.
  EXPECT_EQ(StoreCaptureByte(zav, 'b'), 1);
  EXPECT_EQ(host.TakeOutput(), "\n\a<<Out of capture buffer space.>>\n");
  EXPECT_EQ(CaptureFreeK(zav), 0);
  EXPECT_EQ(StoreCaptureByte(zav, 'c'), 0);
  Store("more");
  EXPECT_EQ(host.TakeOutput(), "");
  EXPECT_EQ(zav.capture.captureOn, 1);
  EXPECT_EQ(zav.capture.storing, 0);
}

TEST_F(CaptureTest, CaptureOnWhileOnKeepsDataAndIllegalOptionChangesNothing) {
  // "capture" alone turns capture on. A second "capture on" keeps the 4 stored bytes, and an
  // unknown option leaves everything as it was.
  Run(CaptureCommand, "capture");
  Store("kept");
  Run(CaptureCommand, "capture on");
  Run(CaptureCommand, "capture maybe");
  EXPECT_EQ(zav.capture.captureOn, 1);
  EXPECT_EQ(zav.capture.blocks[0]->count, 4);
}

}  // namespace
}  // namespace zav::testing
