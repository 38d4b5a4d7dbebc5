// EDIT and the memory exchanges it is built on, against the simulated part.
#include "image/edit_command.h"

#include <gtest/gtest.h>

#include <string>

#include "support/sim_part_fixture.h"
#include "target/hex_record.h"
#include "target/memory_exchange.h"

namespace zav::testing {
namespace {

using EditTest = SimPartTest;

// Printed once, ahead of the first prompt, each time EDIT enters its dialogue; the command-line
// form never prints it.
constexpr const char* kHint = "   CR to leave unchanged; NUMBER to change; Other to exit.\n";

TEST_F(EditTest, BytesFromTheCommandLineThenTheDialogueGoesOn) {
  Open();
  Poke(0x0102, {0xA1, 0xB2, 0xC3});
  EXPECT_EQ(RunForgettingPreparation("edit 100 12 34", EditCommand), 1);
  EXPECT_EQ(host.TakeOutput(), "   2 bytes modified.");
  // The record's checksum is traced as 02+01+00+00+12+34 = 49h, and 100h-49h = B7h; the end record
  // follows, so the loader leaves its load mode.
  EXPECT_EQ(wire->TakeLines(), (Lines{"L", ":020100001234B7", ":00000001FF"}));
  EXPECT_EQ(Memory(0x0100, 2), (Bytes{0x12, 0x34}));
  // The edit address is left just past the last byte written, so a bare "edit" carries on from
  // there.
  EXPECT_EQ(zav.editAddress, 0x0102);

  // The three answers keep A1 (empty line), replace B2 with 55, and end the dialogue at 0104 with
  // "x".
  host.QueueInput("\n55\nx\n");
  EXPECT_EQ(RunForgettingPreparation("edit", EditCommand), 1);
  EXPECT_EQ(host.TakeOutput(), std::string(kHint) + "   0102  A1:   0103  B2:   0104  C3:");
  // The dialogue reads 32 bytes back first (0102h+1Fh = 0121h); the record it writes runs from
  // 0102h through the last byte answered, kept bytes included, and leaves C3 alone.
  EXPECT_EQ(wire->TakeLines(),
            (Lines{"D 102 121", "L", RecordLine(0x0102, {0xA1, 0x55}), ":00000001FF"}));
  EXPECT_EQ(Memory(0x0102, 3), (Bytes{0xA1, 0x55, 0xC3}));
  // The edit address stops at 0104, where the non-number answer was given.
  EXPECT_EQ(zav.editAddress, 0x0104);
}

TEST_F(EditTest, CommandLineCases) {
  const struct {
    const char* line;
    int result;
    const char* output;
    uint16_t address;
    Bytes written;
    uint16_t editAddress;
  } cases[] = {
      {"edit 100 1ff", 1, "   1 bytes modified.", 0x0100, {0xFF}, 0x0101},
      {"edit 3ffe 1 2 3",
       1,
       "   Edit address is at the current range.   1 bytes modified.",
       0x3FFE,
       {0x01},
       0x3FFF},
      {"edit 200 1 2x 3",
       1,
       "   Unable to convert number.   1 bytes modified.",
       0x0200,
       {0x01},
       0x0201},
      {"edit 200 2x", 1, "   Unable to convert number.", 0x0200, {}, 0x0200},
      {"edit 3fff 1", 0, "   Edit address is at or beyond current range.", 0, {}, 0x3FFF},
      {"edit 4000", 0, "   Edit address is at or beyond current range.", 0, {}, 0x4000},
      {"edit 1g 1", 0, "   Unable to convert number.", 0, {}, 0x0000},
  };
  for (const auto& c : cases) {
    Open();
    // The edit address is reset so the last case can show that an unconvertible address leaves it
    // at zero.
    zav.editAddress = 0;
    // A marker byte at 3FFFh shows whether any case wrote the range's last byte.
    Poke(0x3FFF, {0xEE});
    EXPECT_EQ(RunForgettingPreparation(c.line, EditCommand), c.result) << c.line;
    EXPECT_EQ(host.TakeOutput(), c.output) << c.line;
    EXPECT_EQ(zav.editAddress, c.editAddress) << c.line;
    const Lines sent = wire->TakeLines();
    if (c.written.empty()) {
      EXPECT_EQ(sent, Lines{}) << c.line;
    } else {
      EXPECT_EQ(sent, (Lines{"L", RecordLine(c.address, c.written), ":00000001FF"})) << c.line;
      EXPECT_EQ(Memory(c.address, c.written.size()), c.written) << c.line;
    }
    EXPECT_EQ(Memory(0x3FFF, 1), Bytes{0xEE}) << c.line;  // the range's last byte is never edited
  }
}

TEST_F(EditTest, DialogueRunsOnAcrossReadBacksUpToTheRangeEnd) {
  // With "record=4" the part answers in 4-byte records, and the dialogue uses only the first
  // record of each read-back, so it asks again every four bytes.
  Open("record=4");
  // The seven answers are traced as 3FF8=1, 3FF9 kept, 3FFA=3, 3FFB=4, 3FFC=5, 3FFD=6, 3FFE kept;
  // reaching 3FFFh ends the dialogue by itself.
  host.QueueInput("1\n\n3\n4\n5\n6\n\n");
  EXPECT_EQ(RunForgettingPreparation("edit 3ff8", EditCommand), 1);
  EXPECT_EQ(host.TakeOutput(), std::string(kHint) +
                                   "   3FF8  00:   3FF9  00:   3FFA  00:   3FFB  00:"
                                   "   3FFC  00:   3FFD  00:   3FFE  00:"
                                   "   Edit address is at the current range.");
  EXPECT_EQ(wire->TakeLines(),
            (Lines{"D 3FF8 4017", "L", RecordLine(0x3FF8, {1, 0, 3, 4}), ":00000001FF",
                   "D 3FFC 401B", "L", RecordLine(0x3FFC, {5, 6, 0}), ":00000001FF"}));
  EXPECT_EQ(Memory(0x3FF8, 8), (Bytes{1, 0, 3, 4, 5, 6, 0, 0}));
  EXPECT_EQ(zav.editAddress, 0x3FFF);
}

TEST_F(EditTest, DialogueEndings) {
  const struct {
    std::string input;
    std::string output;  // after the first prompt
    Bytes written;
    uint16_t editAddress;
  } cases[] = {
      // End of input ends the edit like any other answer that is no number.
      {"", "", {}, 0x0200},
      {"7\n", "   0201  00:", {0x07}, 0x0201},
      {"12345\n", "   Number entered that is greater than FFFFh.", {}, 0x0200},
      {"fg\n", "   Unable to convert number.", {}, 0x0200},
      // An answer longer than 199 characters is cut; its rest is not the next answer.
      {"66" + std::string(197, ' ') + "77\nq\n", "   0201  00:", {0x66}, 0x0201},
  };
  for (const auto& c : cases) {
    Open();
    host.QueueInput(c.input);
    // Each case starts a fresh dialogue at 0200h, so the first read-back and prompt are always the
    // same.
    EXPECT_EQ(RunForgettingPreparation("edit 200", EditCommand), 1) << c.input;
    EXPECT_EQ(host.TakeOutput(), std::string(kHint) + "   0200  00:" + c.output) << c.input;
    // Even when no byte was changed, a record without bytes is still sent.
    EXPECT_EQ(wire->TakeLines(),
              (Lines{"D 200 21F", "L", RecordLine(0x0200, c.written), ":00000001FF"}))
        << c.input;
    EXPECT_EQ(zav.editAddress, c.editAddress) << c.input;
  }
}

TEST_F(EditTest, RefusedOrFailedDialogues) {
  Open();
  // While a script runs, the dialogue is refused before anything is sent.
  zav.shell.scriptRunning = 1;
  EXPECT_EQ(RunForgettingPreparation("edit 200", EditCommand), 0);
  EXPECT_EQ(host.TakeOutput(), "   Unable to do an interactive edit in a script.");
  EXPECT_EQ(wire->TakeLines(), Lines{});

  Open("silent");
  zav.shell.scriptRunning = 0;
  // RunUnprepared skips preparation, which is what sets rangeEnd, so it is set by hand.
  zav.target.rangeEnd = 0x3FFF;
  EXPECT_EQ(RunUnprepared("edit 200", EditCommand), 0);
  EXPECT_EQ(
      host.TakeOutput(),
      std::string(kHint) + "   Time out delay from Target Device\n Unable to get memory data ");
}

TEST_F(EditTest, ReadBackWithoutBytesEndsTheDialogue) {
  OpenScripted([](const std::string& line) -> std::string {
    // Every read-back is answered with the end record alone, so no bytes ever come back.
    return line.rfind("D ", 0) == 0 ? ":00000001FF\r\n>" : "";
  });
  zav.target.rangeEnd = 0x3FFF;
  host.QueueInput("\n\n\n");
  EXPECT_EQ(RunUnprepared("edit 200", EditCommand), 0);
  EXPECT_EQ(host.TakeOutput(), std::string(kHint) + "\n Unable to get memory data ");
}

// A part that answers the record with an error report has modified nothing:
// neither form says so, and the edit address stays where it was.
TEST_F(EditTest, ARefusedWriteIsNoModification) {
  Open("loaderror");
  Poke(0x0100, {0xA1, 0xB2});
  EXPECT_EQ(RunForgettingPreparation("edit 100 12 34", EditCommand), 0);
  // The loader's error report counts as no modification, so the result is 0 and no byte count is
  // printed.
  EXPECT_EQ(host.TakeOutput(), "   The Target Device refused the write.");
  EXPECT_EQ(zav.editAddress, 0x0100);

  // Here 55 replaces A1, then "x" at 0101 ends the dialogue, and the write of that one byte is
  // refused.
  host.QueueInput("55\nx\n");
  EXPECT_EQ(RunForgettingPreparation("edit", EditCommand), 0);
  EXPECT_EQ(host.TakeOutput(),
            std::string(kHint) + "   0100  A1:   0101  B2:   The Target Device refused the write.");
  EXPECT_EQ(Memory(0x0100, 2), (Bytes{0xA1, 0xB2}));
  EXPECT_EQ(zav.editAddress, 0x0100);
}

TEST_F(EditTest, ReadBackWrapsItsRequestAndTakesTheFirstRecord) {
  Open();
  Poke(0xFFF0, Bytes(16, 0x5A));
  // A distinct byte at 0000h lets the second read-back show it started a new exchange.
  Poke(0x0000, {0x11});
  zav.recordBuffer.address = 0xFFF0;
  EXPECT_EQ(ReadBackMemory(zav), RecordData);
  // The request's end wraps, since FFF0h+1Fh = 1000Fh, which is sent as F.
  EXPECT_EQ(wire->TakeLines(), Lines{"D FFF0 F"});
  EXPECT_EQ(zav.recordBuffer.address, 0xFFF0);
  ASSERT_EQ(zav.recordBuffer.byteCount, 16);  // the part's records never cross FFFFh
  for (int i = 0; i < 16; ++i) EXPECT_EQ(zav.recordBuffer.data[i], 0x5A);
  EXPECT_EQ(host.TakeOutput(), "");

  // The rest of that answer was consumed: the next exchange starts clean.
  zav.recordBuffer.address = 0x0000;
  EXPECT_EQ(ReadBackMemory(zav), RecordData);
  EXPECT_EQ(zav.recordBuffer.data[0], 0x11);
}

TEST_F(EditTest, WriteRecordBufferWithoutBytesStillSendsTheRecord) {
  Open();
  zav.recordBuffer.address = 0x1000;
  zav.recordBuffer.byteCount = 0;
  EXPECT_EQ(WriteRecordBuffer(zav), 1);
  // The checksum is traced as 00+10+00+00 = 10h, and 100h-10h = F0h.
  EXPECT_EQ(wire->TakeLines(), (Lines{"L", ":00100000F0", ":00000001FF"}));

  Open("silent");
  // The silent part never gives its prompt, so the write fails; the buffer from the first part is
  // reused as it stands.
  EXPECT_EQ(WriteRecordBuffer(zav), 0);
  EXPECT_EQ(host.TakeOutput(), "   Prompt not seen.  Connection may have been lost.");
  zav.recordBuffer.address = 0x0100;
  EXPECT_EQ(ReadBackMemory(zav), RecordBad);
  EXPECT_EQ(host.TakeOutput(), "   Time out delay from Target Device");
}

}  // namespace
}  // namespace zav::testing
