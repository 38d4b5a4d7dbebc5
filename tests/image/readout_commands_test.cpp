// DUMP and DISPLAY (and the read-out driver they share with UNASM) against
// the simulated part, in virtual time.
#include "image/readout_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "image/memory_readout.h"
#include "support/sim_part_fixture.h"
#include "target/hex_record.h"
#include "target/read_back_link.h"

namespace zav::testing {
namespace {

constexpr char XOFF = 0x13;
constexpr char XON = 0x11;

class ReadoutTest : public SimPartTest {
 protected:
  // The wire since the last look, without the pacing bytes; and how many
  // XOFF/XON pairs it held.
  Lines Sent(int* pacingPairs = nullptr) {
    Lines lines;
    int pairs = 0;
    for (std::string line : wire->TakeLines()) {
      std::string text;
      for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == XOFF && i + 1 < line.size() && line[i + 1] == XON) {
          ++pairs;
          ++i;
        } else {
          text += line[i];
        }
      }
      if (!text.empty()) lines.push_back(text);
    }
    if (pacingPairs) *pacingPairs = pairs;
    return lines;
  }
};

Bytes Counting(size_t count, uint8_t first) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

TEST_F(ReadoutTest, DumpToAFileGivesTheRecordsAndTheEndRecord) {
  for (const char* redirection : {" >", " > "}) {
    Open();
    Poke(0x0000, Counting(0x40, 0x80));
    const std::string command = "dump 0 3f" + std::string(redirection) + PathOf("out.hex");
    EXPECT_EQ(RunForgettingPreparation(command, DumpCommand), 1) << command;
    EXPECT_EQ(host.TakeOutput(), "") << command;
    int pairs = 0;
    EXPECT_EQ(Sent(&pairs), (Lines{"D 0 3F"})) << command;
    EXPECT_EQ(pairs, 3) << command;  // two data records and the end record
    EXPECT_EQ(ReadFile("out.hex"), RecordLine(0x0000, Counting(0x20, 0x80)) + "\n" +
                                       RecordLine(0x0020, Counting(0x20, 0xA0)) + "\n" +
                                       ":00000001FF\n")
        << command;
  }
}

TEST_F(ReadoutTest, DumpToTheConsole) {
  Open("record=4");
  Poke(0x3FFA, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(RunForgettingPreparation("dump 3ffa", DumpCommand), 1);
  EXPECT_EQ(host.TakeOutput(), RecordLine(0x3FFA, {1, 2, 3, 4}) + "\n" +
                                   RecordLine(0x3FFE, {5, 6}) + "\n:00000001FF\n");
  EXPECT_EQ(Sent(), (Lines{"D 3FFA 3FFF"}));
}

TEST_F(ReadoutTest, DisplayLines) {
  Open();
  const std::string hello = "Hello, world!\r\n";
  Bytes bytes(hello.begin(), hello.end());
  for (uint8_t byte : {0x00, 0x41, 0x42, 0xFF}) bytes.push_back(byte);
  Poke(0x0100, bytes);
  EXPECT_EQ(RunForgettingPreparation("display 100 112", DisplayCommand), 1);
  EXPECT_EQ(host.TakeOutput(),
            "0100  48 65 6C 6C 6F 2C 20 77 - 6F 72 6C 64 21 0D 0A 00   Hello, world!...\n"
            "0110  41 42 FF                -                           AB.\n");

  // A record of 32 bytes gives two full lines; one of 3 a short one.
  Poke(0x0200, Counting(35, 0x20));
  EXPECT_EQ(RunForgettingPreparation("display 200 222", DisplayCommand), 1);
  EXPECT_EQ(host.TakeOutput(),
            "0200  20 21 22 23 24 25 26 27 - 28 29 2A 2B 2C 2D 2E 2F    !\"#$%&'()*+,-./\n"
            "0210  30 31 32 33 34 35 36 37 - 38 39 3A 3B 3C 3D 3E 3F   0123456789:;<=>?\n"
            "0220  40 41 42                -                           @AB\n");
}

TEST_F(ReadoutTest, DefaultsAndRefusedAddresses) {
  const struct {
    const char* line;
    int result;
    const char* output;
    Lines sent;
  } cases[] = {
      {"display 3ff0", 1, nullptr, {"D 3FF0 3FFF"}},
      {"display 3fff 3fff", 1, nullptr, {"D 3FFF 3FFF"}},
      {"display 10 5", 0, "   Beginning address is greater than ending address.", {}},
      {"display 0 4000", 0, "   Ending address is greater than the current range.", {}},
      {"display 4000", 0, "   Beginning address is greater than the current range.", {}},
      {"display 1g", 0, "   Unable to convert number.", {}},
      {"display 0 10000", 0, "   Number entered that is greater than FFFFh.", {}},
      {"display 0 10 >", 0, "   Unable to open file: \n", {}},
  };
  for (const auto& c : cases) {
    Open();
    EXPECT_EQ(RunForgettingPreparation(c.line, DisplayCommand), c.result) << c.line;
    const std::string output = host.TakeOutput();
    if (c.output) {
      EXPECT_EQ(output, c.output) << c.line;
    }
    EXPECT_EQ(Sent(), c.sent) << c.line;
  }
}

// A register report damaged on the line leaves the range unknown: the read
// failure says why the command cannot go on, and no range message follows it.
TEST_F(ReadoutTest, UnreadableRegistersGiveNoRangeMessage) {
  for (const char* line : {"display 0 7fff", "display 4000", "dump 0 10"}) {
    Open();  // for the target hooks; the part is then replaced
    OpenScripted([](const std::string& sent) -> std::string {
      if (sent.empty()) return "\r\nQZ8301FP LOADER VER 2.2\r\n>";
      return sent == "R" ? "\r\nMCON:20 RPCTL:0\x01 MSL:01\r\n>" : "";
    });
    EXPECT_EQ(Run(line, DisplayCommand), 0) << line;
    const std::string output = host.TakeOutput();
    EXPECT_TRUE(output.ends_with("   Unable to read registers.")) << line << "\n" << output;
    EXPECT_EQ(output.find("greater than the current range"), std::string::npos) << output;
  }
}

TEST_F(ReadoutTest, WholeRangeWhenTheRedirectionComesFirst) {
  Open();
  Poke(0x3FFF, {0x5A});
  EXPECT_EQ(RunForgettingPreparation("dump >" + PathOf("all.hex") + " 0 10", DumpCommand), 1);
  EXPECT_EQ(Sent(), (Lines{"D 0 3FFF"}));
  const Lines records = SplitLines(ReadFile("all.hex"));
  ASSERT_EQ(records.size(), 0x4000u / 32 + 1);
  EXPECT_EQ(records[records.size() - 2], RecordLine(0x3FE0, [] {
              Bytes last(32, 0);
              last[31] = 0x5A;
              return last;
            }()));
}

TEST_F(ReadoutTest, FailedWritesAreReported) {
  Open();
  EXPECT_EQ(RunForgettingPreparation("dump 0 3fff >/dev/full", DumpCommand), 0);
  EXPECT_EQ(host.TakeOutput(), "   Unable to write to file: /dev/full\n");
  EXPECT_EQ(RunForgettingPreparation("display 0 1f >" + PathOf("no/such/folder"), DisplayCommand),
            0);
  EXPECT_EQ(host.TakeOutput(), "   Unable to open file: " + PathOf("no/such/folder") + "\n");
  EXPECT_EQ(Sent(), Lines{});
}

TEST_F(ReadoutTest, SilentPartFailsTheDumpAndKeepsTheEarlierFile) {
  Open("silent");
  zav.target.rangeEnd = 0x3FFF;
  WriteFile("out.hex", "earlier\n");
  EXPECT_EQ(RunUnprepared("dump 0 1f >" + PathOf("out.hex"), DumpCommand), 0);
  EXPECT_EQ(host.TakeOutput(),
            "   Prompt not seen.  Connection may have been lost.\n"
            "   Read-out incomplete: the bytes from 0000H on did not come back intact.\n"
            "   The partial read-out is in " +
                PathOf("out.hex") + ".partial\n");
  // The request, then the first piece asked for again until the line is
  // taken for dead: a bounded number of requests, not one per record.
  const Lines sent = wire->TakeLines();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "D 0 1F");
  EXPECT_EQ(
      std::count_if(sent.begin() + 1, sent.end(),
                    [](const std::string& line) { return line.find("D 0 ") != std::string::npos; }),
      ReadBackLink::kDeadLineRequests);
  EXPECT_EQ(ReadFile("out.hex"), "earlier\n");
  EXPECT_EQ(ReadFile("out.hex.partial"), "");
}

// Ctrl-break in the middle of a dump to a file leaves the earlier file as it
// was and says where the bytes read so far went.
TEST_F(ReadoutTest, BreakDuringADumpNamesThePartialFile) {
  Open();
  zav.target.rangeEnd = 0x3FFF;
  WriteFile("out.hex", "earlier\n");
  host.ScheduleBreak(host.NowMicros() + 200000);
  EXPECT_THROW(RunUnprepared("dump 0 3fff >" + PathOf("out.hex"), DumpCommand), CtrlBreak);
  EXPECT_EQ(host.TakeOutput(), "   The partial read-out is in " + PathOf("out.hex") + ".partial\n");
  EXPECT_EQ(ReadFile("out.hex"), "earlier\n");
  EXPECT_TRUE(ReadFile("out.hex.partial").starts_with(":20000000")) << ReadFile("out.hex.partial");
}

// A line at the wrong speed answers every request with garbage: the dump is
// given up once six requests in a row brought no answer, and says so.
TEST_F(ReadoutTest, GarbageOnTheLineEndsTheDumpAsADeadLine) {
  Open();  // for the target hooks; the part is then replaced
  int requests = 0;
  OpenScripted([&](const std::string& line) -> std::string {
    if (line.find("D ") == std::string::npos) return "";
    ++requests;
    return ":\x1f"
           "3A9>0\r\n\x7e\x1e\x0e>x\r\n:0000z001FF\r\nE\x0eR>\r\n";
  });
  zav.target.rangeEnd = 0x3FFF;
  WriteFile("out.hex", "earlier\n");
  EXPECT_EQ(RunUnprepared("dump 0 1f >" + PathOf("out.hex"), DumpCommand), 0);
  EXPECT_EQ(host.TakeOutput(),
            "   Prompt not seen.  Connection may have been lost.\n"
            "   Read-out incomplete: the bytes from 0000H on did not come back intact.\n"
            "   The partial read-out is in " +
                PathOf("out.hex") + ".partial\n");
  EXPECT_EQ(requests, 1 + ReadBackLink::kDeadLineRequests);
  EXPECT_EQ(ReadFile("out.hex"), "earlier\n");
}

// The dump of 0-3FFF that a clean line gives: records of 32 bytes and the end record.
std::string CleanDump(const Bytes& memory) {
  std::string text;
  for (size_t address = 0; address < memory.size(); address += 32) {
    const Bytes record(memory.begin() + static_cast<long>(address),
                       memory.begin() + static_cast<long>(address + 32));
    text += RecordLine(static_cast<uint16_t>(address), record) + "\n";
  }
  return text + ":00000001FF\n";
}

// The bytes of a dump's true data records in file order; a damaged line or a
// record out of order fails the test. The end record must close the file.
Bytes DumpedBytes(const std::string& text) {
  Bytes bytes;
  const Lines lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    RecordBuffer record;
    EXPECT_TRUE(RecordChecksumMatches(lines[i].c_str())) << lines[i];
    const int16_t kind = ParseHexRecord(record, lines[i].c_str());
    EXPECT_EQ(kind, i + 1 == lines.size() ? RecordEnd : RecordData) << lines[i];
    if (kind != RecordData) continue;
    EXPECT_EQ(record.address, bytes.size()) << lines[i];
    for (int16_t j = 0; j < record.byteCount; ++j)
      bytes.push_back(static_cast<uint8_t>(record.data[static_cast<size_t>(j)]));
  }
  return bytes;
}

// On a faulty line a dump either completes with exactly the clean dump under
// the named file, or says it failed, names the partial file and leaves the
// earlier file as it was. Damaged records never reach the named file.
TEST_F(ReadoutTest, DumpOnAFaultyLineIsExactOrFailsLeavingTheEarlierFile) {
  const struct {
    const char* options;
    bool completes;
  } cases[] = {
      {"", true},
      {"garble=0.002,seed=5", true},
      {"lose=0.002,seed=3", true},
      {"lose=0.001,garble=0.001,record=8,seed=9", true},
      {"garble=0.05,seed=5", false},
      {"lose=0.05,seed=3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Open(c.options);
    const Bytes memory = Counting(0x4000, 7);
    Poke(0, memory);
    WriteFile("out.hex", "earlier\n");
    const int result = RunForgettingPreparation("dump 0 3fff >" + PathOf("out.hex"), DumpCommand);
    const std::string output = host.TakeOutput();
    if (c.completes) {
      EXPECT_EQ(result, 1) << output;
      if (c.options[0] == '\0') {
        EXPECT_EQ(ReadFile("out.hex"), CleanDump(memory));
      }
      EXPECT_EQ(DumpedBytes(ReadFile("out.hex")), memory);
      EXPECT_FALSE(std::filesystem::exists(PathOf("out.hex.partial")));
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(ReadFile("out.hex"), "earlier\n");
      EXPECT_TRUE(
          output.ends_with("   The partial read-out is in " + PathOf("out.hex") + ".partial\n"))
          << output;
      EXPECT_NE(output.find("   Read-out incomplete: the bytes from "), std::string::npos);
      std::filesystem::remove(PathOf("out.hex.partial"));
    }
  }
}

// DISPLAY takes only true records too: on a noisy line its lines are those of
// a clean one, or it says where the read-out broke off and fails.
TEST_F(ReadoutTest, DisplayOnAFaultyLineShowsOnlyTrueRecords) {
  Open();
  Poke(0, Counting(0x400, 3));
  ASSERT_EQ(RunForgettingPreparation("display 0 3ff", DisplayCommand), 1);
  const std::string clean = host.TakeOutput();
  for (const char* options : {"garble=0.003,seed=2", "lose=0.003,seed=4"}) {
    SCOPED_TRACE(options);
    Open(options);
    Poke(0, Counting(0x400, 3));
    EXPECT_EQ(RunForgettingPreparation("display 0 3ff", DisplayCommand), 1);
    // What a fresh request made good leaves no trace, time-outs included.
    EXPECT_EQ(host.TakeOutput(), clean);
  }
  Open("garble=0.05,seed=2");
  EXPECT_EQ(RunForgettingPreparation("display 0 3ff", DisplayCommand), 0);
  EXPECT_TRUE(host.TakeOutput().ends_with(" did not come back intact.\n"));
}

TEST_F(ReadoutTest, UnasmRequestIsWidenedWithinTheRangeAndGetsEveryRecordLine) {
  const struct {
    const char* line;
    const char* request;
  } cases[] = {{"unasm 10 20", "D 10 22"},
               {"unasm 3ffd", "D 3FFD 3FFF"},
               {"unasm 3fff", "D 3FFF 3FFF"},
               {"unasm 3ffc 3ffd", "D 3FFC 3FFF"}};
  for (const auto& c : cases) {
    Open("record=2");
    Tokenize(c.line);
    ASSERT_TRUE(zav.targetHooks->PrepareTarget(zav, CommandTable()[0]));
    wire->TakeLines();
    Lines seen;
    const auto handler = [&](Zav&, const AddressRange& range, char* line, ReadoutOutput& output) {
      char text[64];
      std::snprintf(text, sizeof text, "%04X-%04X %s", range.from, range.to, line);
      text[std::strcspn(text, "\n")] = '\0';
      output.Line(text);
      seen.push_back(text);
    };
    EXPECT_EQ(MemoryReadout(zav, ReadoutUnasm, handler), 1) << c.line;
    EXPECT_EQ(Sent(), Lines{c.request}) << c.line;
    std::string listing;
    for (const std::string& line : seen) listing += line + "\n";
    EXPECT_EQ(host.TakeOutput(), listing) << c.line;
    EXPECT_EQ(seen.back().substr(10), ":00000001FF") << c.line;
  }
}

TEST(FindRedirection, Positions) {
  FakeHost host;
  Zav zav{host};
  const struct {
    const char* line;
    int16_t position;
  } cases[] = {
      {"display", 0},          {"display 0 10", 0}, {"display >x 0 10", 1},
      {"display 0 10 > x", 4}, {"display 0 >x", 2}, {"display 0 10 >", 4},
  };
  for (const auto& c : cases) {
    Tokenize(zav, std::string(c.line).data());
    EXPECT_EQ(FindRedirection(zav), c.position) << c.line;
  }
}

}  // namespace
}  // namespace zav::testing
