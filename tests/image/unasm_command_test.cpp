// UNASM against the simulated part in virtual time, and the handling of
// record lines that the loader should never send.
#include "image/unasm_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/sim_part_fixture.h"
#include "target/hex_record.h"
#include "target/memory_exchange.h"

namespace zav {
namespace {

using Lines = std::vector<std::string>;

constexpr int16_t kUnasmPosition = 47;

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Joins listing lines as UNASM prints them: each followed by a newline.
std::string Listing(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A part with model 1 and the default 16K range (rangeEnd 3FFFh).
class UnasmCommandTest : public testing::SimPartTest {
 protected:
  // Opens the part and prepares the target, so that Load can write to it.
  void OpenPrepared(const std::string& options = "") {
    Open(options);
    ASSERT_TRUE(zav.targetHooks->PrepareTarget(zav, CommandTable()[kUnasmPosition]));
  }

  // Writes `bytes` into the part from `address` on, 32 to a record.
  void Load(uint16_t address, const std::vector<uint8_t>& bytes) {
    for (size_t done = 0; done < bytes.size(); done += 32) {
      RecordBuffer& record = zav.recordBuffer;
      record.address = static_cast<uint16_t>(address + done);
      record.byteCount = static_cast<int16_t>(std::min<size_t>(32, bytes.size() - done));
      for (int16_t i = 0; i < record.byteCount; ++i) record.data[i] = bytes[done + i];
      ASSERT_EQ(WriteRecordBuffer(zav), 1);
    }
  }

  void LoadHexFile(const std::string& path) {
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    for (std::string line; std::getline(file, line);) {
      if (ParseHexRecord(zav.recordBuffer, line.c_str()) == RecordData) {
        ASSERT_EQ(WriteRecordBuffer(zav), 1);
      }
    }
  }

  // Runs UNASM on `line` as the dispatcher would: prepare, PES write, handler.
  int16_t Unasm(const std::string& line) {
    host.TakeOutput();
    wire->TakeLines();
    return static_cast<int16_t>(Run(line, UnasmCommand, kUnasmPosition));
  }

  // The "D" request of the last run (the wake-up and register read before it).
  std::string Request() {
    for (const std::string& line : wire->TakeLines()) {
      if (line.rfind("D ", 0) == 0) return line;
    }
    return "";
  }
};

TEST_F(UnasmCommandTest, OneInstructionAtTheToAddressIsCompletedByTheWiderRequest) {
  OpenPrepared();
  Load(0x0000, {0x02, 0x01, 0x00});
  EXPECT_EQ(Unasm("unasm 0 0"), 1);
  EXPECT_EQ(Request(), "D 0 2");
  EXPECT_EQ(host.TakeOutput(), "0000  020100  LJMP  00100H\n");
}

// A program of one-, two- and three-byte instructions at 0100h.
const std::vector<uint8_t> kProgram = {
    0x75, 0x81, 0x30,  // MOV SP,#030H
    0xD2, 0xAF,        // SETB EA
    0xA5,              // db A5
    0x30, 0xE7, 0x05,  // JNB ACC.7,...
    0x85, 0x82, 0x83,  // MOV DPH,DPL
    0xE6,              // MOV A,@R0
    0x80, 0xFE,        // SJMP to itself
    0x02, 0x12, 0x34,  // LJMP 01234H
    0x00,              // NOP
};

const Lines kProgramListing = {
    "0100  758130  MOV   SP,#030H",     "0103  D2AF    SETB  EA",      "0105  A5      db A5 ",
    "0106  30E705  JNB   ACC.7,0010EH", "0109  858283  MOV   DPH,DPL", "010C  E6      MOV   A,@R0",
    "010D  80FE    SJMP  0010DH",       "010F  021234  LJMP  01234H",  "0112  00      NOP   ",
};

TEST_F(UnasmCommandTest, InstructionsSplitAcrossRecordLinesArePrintedOnceAndComplete) {
  // The part's records hold 1 to 32 bytes: every split of every instruction.
  for (int recordBytes : {1, 2, 3, 4, 5, 7, 32}) {
    OpenPrepared("record=" + std::to_string(recordBytes));
    Load(0x0100, kProgram);
    EXPECT_EQ(Unasm("unasm 100 112"), 1) << recordBytes;
    EXPECT_EQ(Request(), "D 100 114") << recordBytes;
    EXPECT_EQ(host.TakeOutput(), Listing(kProgramListing)) << recordBytes;
  }
}

TEST_F(UnasmCommandTest, ListingStopsAfterTheInstructionThatBeginsAtTheToAddress) {
  OpenPrepared("record=4");
  Load(0x0100, kProgram);
  struct {
    const char* line;
    size_t lines;  // of kProgramListing
  } const cases[] = {
      {"unasm 100 100", 1}, {"unasm 100 102", 1}, {"unasm 100 103", 2},
      {"unasm 100 106", 4}, {"unasm 100 10b", 5}, {"unasm 100 10f", 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Unasm(c.line), 1) << c.line;
    EXPECT_EQ(host.TakeOutput(),
              Listing(Lines(kProgramListing.begin(), kProgramListing.begin() + c.lines)))
        << c.line;
  }
}

TEST_F(UnasmCommandTest, WideningIsCappedAtTheRangeEndAndAnUnfinishedLastInstructionIsDropped) {
  OpenPrepared();
  Load(0x3FFC, {0x00, 0xE4, 0x80, 0xFE});
  EXPECT_EQ(Unasm("unasm 3ffc"), 1);
  EXPECT_EQ(Request(), "D 3FFC 3FFF");
  EXPECT_EQ(host.TakeOutput(), Listing({"3FFC  00      NOP   ", "3FFD  E4      CLR   A",
                                        "3FFE  80FE    SJMP  03FFEH"}));

  Load(0x3FFC, {0x00, 0x00, 0x00, 0x02});  // an LJMP with only its opcode in range
  EXPECT_EQ(Unasm("unasm 3ffd 3fff"), 1);
  EXPECT_EQ(Request(), "D 3FFD 3FFF");
  EXPECT_EQ(host.TakeOutput(), Listing({"3FFD  00      NOP   ", "3FFE  00      NOP   "}));
}

TEST_F(UnasmCommandTest, FullSixtyFourKRangeEndsAtFFFF) {
  OpenPrepared("mcon=28");  // 64K variable range: rangeEnd FFFFh
  ASSERT_EQ(zav.target.rangeEnd, 0xFFFF);
  Load(0xFFFC, {0x22, 0x80, 0x05, 0x00});
  EXPECT_EQ(Unasm("unasm fffc"), 1);
  EXPECT_EQ(Request(), "D FFFC FFFF");
  EXPECT_EQ(host.TakeOutput(), Listing({"FFFC  22      RET   ", "FFFD  8005    SJMP  00004H",
                                        "FFFF  00      NOP   "}));
}

TEST_F(UnasmCommandTest, ArgumentErrorsRequestNothing) {
  OpenPrepared();
  struct {
    const char* line;
    const char* message;
  } const cases[] = {
      {"unasm 10 5", "   Beginning address is greater than ending address."},
      {"unasm 0 4000", "   Ending address is greater than the current range."},
      {"unasm 4000", "   Beginning address is greater than the current range."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Unasm(c.line), 0) << c.line;
    EXPECT_EQ(host.TakeOutput(), c.message) << c.line;
    EXPECT_EQ(Request(), "") << c.line;
  }
}

using UnasmFileTest = UnasmCommandTest;

TEST_F(UnasmFileTest, ListingGoesToTheFileOnly) {
  OpenPrepared("record=5");
  Load(0x0100, kProgram);
  for (const char* redirection : {" >", " > "}) {
    const std::string out = PathOf("out.lst");
    EXPECT_EQ(Unasm("unasm 100 112" + std::string(redirection) + out), 1) << redirection;
    EXPECT_EQ(host.TakeOutput(), "") << redirection;
    EXPECT_EQ(ReadFile("out.lst"), Listing(kProgramListing)) << redirection;
  }
}

TEST_F(UnasmFileTest, HelloExampleStartsWithItsJumps) {
  OpenPrepared();
  LoadHexFile(std::string(ZAV_SOURCE_DIR) + "/examples/hello.hex");
  EXPECT_EQ(Unasm("unasm 0 10 >" + PathOf("hello.lst")), 1);
  EXPECT_EQ(ReadFile("hello.lst"), Listing({
                                       "0000  020006  LJMP  00006H",
                                       "0003  0200A5  LJMP  000A5H",
                                       "0006  758107  MOV   SP,#007H",
                                       "0009  1200D1  LCALL 000D1H",
                                       "000C  E582    MOV   A,DPL",
                                       "000E  6003    JZ    00013H",
                                       "0010  020003  LJMP  00003H",
                                   }));
}

// Record lines fed straight to the line handler: what the loader should never
// send must neither crash the listing nor put it out of step.
class UnasmRecordLines : public ::testing::Test {
 protected:
  void Feed(const AddressRange& range, const Lines& lines) {
    ReadoutOutput console(zav);
    for (const std::string& line : lines)
      UnasmRecordLine(zav, listing, range, line.c_str(), console);
  }

  FakeHost host;
  Zav zav{host};
  UnasmListing listing;
};

TEST_F(UnasmRecordLines, BadLinesAddNoBytesAndKeepTheCarriedOnes) {
  Feed({true, 0x0010, 0x0020}, {
                                   ":020010000002EC\n",  // NOP, then an LJMP's opcode
                                   ":0300120012GG\n",    // no valid record
                                   // A bad record whose first 40 bytes reach the working line.
                                   ":40001200" + Repeat("11", 40) + "ZZ\n",
                                   ":02001200345600\n",  // the LJMP's other bytes
                                   ":00000001FF\n",
                               });
  EXPECT_EQ(host.TakeOutput(), Listing({"0010  00      NOP   ", "0011  023456  LJMP  03456H"}));
}

TEST_F(UnasmRecordLines, RecordsLongerThanThirtyTwoBytesAreListedWhole) {
  // 75 bytes at 0100h: a NOP, 36 times DJNZ R7 to itself (one of them across
  // the 32nd byte), CLR A and NOP.
  const std::string record = ":4B010000" + std::string("00") + Repeat("DFFE", 36) + "E40000\n";
  Feed({true, 0x0100, 0x014A}, {record});
  const std::string output = host.TakeOutput();
  EXPECT_EQ(output.substr(0, 51), "0100  00      NOP   \n0101  DFFE    DJNZ  R7,00101H\n");
  EXPECT_NE(output.find("011F  DFFE    DJNZ  R7,0011FH\n0121  DFFE    DJNZ  R7,00121H\n"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("0147  DFFE    DJNZ  R7,00147H\n0149  E4      CLR   A\n"
                        "014A  00      NOP   \n"),
            std::string::npos)
      << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1 + 36 + 2);
}

}  // namespace
}  // namespace zav
