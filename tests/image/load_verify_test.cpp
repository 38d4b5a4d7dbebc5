// LOAD and VERIFY against the simulated part (and a scripted peer where the
// part cannot be made to answer as needed), in virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "image/load_verify_commands.h"
#include "image/readout_commands.h"
#include "support/sim_part_fixture.h"
#include "target/read_back_link.h"

namespace zav::testing {
namespace {

class LoadVerifyTest : public SimPartTest {
 protected:
  std::string Example() const { return std::string(ZAV_SOURCE_DIR) + "/examples/hello.hex"; }
  // The "D" requests sent since the last look.
  Lines Requests() {
    Lines requests;
    for (const std::string& line : wire->TakeLines()) {
      if (line.rfind("D ", 0) == 0) requests.push_back(line);
    }
    return requests;
  }
};

TEST_F(LoadVerifyTest, TheExampleLoadsAndVerifies) {
  Open();
  const std::string hex = Example();
  ASSERT_EQ(RunForgettingPreparation("load " + hex, LoadCommand), 1);
  EXPECT_EQ(host.TakeOutput(), "");
  Lines expected{"L"};
  for (const std::string& line : SplitLines(ReadPath(hex))) expected.push_back(line);
  EXPECT_EQ(wire->TakeLines(), expected);
  EXPECT_EQ(Memory(0x0000, 3), (Bytes{0x02, 0x00, 0x06}));
  EXPECT_EQ(Memory(0x00D5, 5), (Bytes{'H', 'E', 'L', 'L', 'O'}));

  ASSERT_EQ(RunForgettingPreparation("verify " + hex, VerifyCommand), 1);
  EXPECT_EQ(host.TakeOutput(), "   No Verification errors");
  const Lines requests = Requests();
  ASSERT_EQ(requests.size(), 21u);  // one per data record
  EXPECT_EQ(requests.front(), "D 0 2");
  EXPECT_EQ(requests.back(), "D C5 D4");
}

// While standard error is a terminal, VERIFY and DUMP of an image that takes
// seconds show their progress there, and take it away at the end; standard
// output is the same either way, and nothing shows without a terminal. (Here
// LOAD queues its records in no time; on a device the writes take their time.)
TEST_F(LoadVerifyTest, ProgressOnAStandardErrorThatIsATerminalOnly) {
  std::string text;
  for (uint16_t address = 0; address < 0x1000; address += 16)
    text += RecordLine(address, Bytes(16, static_cast<uint8_t>(address >> 4))) + "\n";
  const std::string hex = WriteFile("big.hex", text + ":00000001FF\n");
  std::string outputs[2];
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal);
    Open();
    host.stderrIsTerminal = terminal;
    host.errorOutput.clear();
    EXPECT_EQ(RunForgettingPreparation("load " + hex, LoadCommand), 1);
    EXPECT_EQ(RunForgettingPreparation("verify " + hex, VerifyCommand), 1);
    outputs[terminal] = host.TakeOutput();
    EXPECT_EQ(RunForgettingPreparation("dump 0 fff >" + PathOf("out.hex"), DumpCommand), 1);
    outputs[terminal] += host.TakeOutput();
    const std::string& shown = host.errorOutput;
    if (!terminal) {
      EXPECT_EQ(shown, "");
      continue;
    }
    EXPECT_NE(shown.find("   Verifying: "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" of 4096 bytes, "), std::string::npos) << shown;
    EXPECT_NE(shown.find("   Reading: "), std::string::npos) << shown;
    // Taken away at the end, from where it began on the row.
    EXPECT_TRUE(shown.ends_with("C\x1b[K") || shown.ends_with("\r\x1b[K")) << shown;
  }
  EXPECT_EQ(outputs[0], "   No Verification errors");
  EXPECT_EQ(outputs[1], outputs[0]);
}

TEST_F(LoadVerifyTest, LoadSendsItsOwnFormattingOfEveryRecordAndReportsBadLines) {
  Open();
  const std::string hex = WriteFile("mixed.hex",
                                    ":0300300002337a1e\n"  // lower case
                                    ":02010000123400\n"    // wrong checksum
                                    "hello\n"              // no record
                                    "\n"                   // blank, but counted
                                    "  :01004000556A\n"    // blanks before it
                                    "xyz\n"                //
                                    ":00000001FF\n"        //
                                    ":0100500099FF\n");    // after the end: not used
  // The record with the wrong checksum is sent afresh, but the load has failed.
  EXPECT_EQ(RunForgettingPreparation("load " + hex, LoadCommand), 0);
  EXPECT_EQ(host.TakeOutput(),
            "   Bad checksum in line 2\n"
            "   Bad data in line 3:<hello>\n   Bad data in line 6:<xyz>\n");
  EXPECT_EQ(wire->TakeLines(),
            (Lines{"L", ":0300300002337A1E", ":020100001234B7", ":01004000556A", ":00000001FF"}));
  EXPECT_EQ(Memory(0x0030, 3), (Bytes{0x02, 0x33, 0x7A}));
  EXPECT_EQ(Memory(0x0100, 2), (Bytes{0x12, 0x34}));
  EXPECT_EQ(Memory(0x0040, 1), (Bytes{0x55}));
  EXPECT_EQ(Memory(0x0050, 1), (Bytes{0x00}));

  EXPECT_EQ(RunForgettingPreparation("verify " + hex, VerifyCommand), 1);
  EXPECT_EQ(host.TakeOutput(),
            // A blank line keeps its newline here, and a newline is no record.
            "Line 3 is not an Intel Hex Record.\nLine 4 is not an Intel Hex Record.\n"
            "Line 6 is not an Intel Hex Record.\n"
            "   No Verification errors");
}

TEST_F(LoadVerifyTest, FileEndsWithoutEndRecordOrNewline) {
  const struct {
    const char* text;
    Lines sent;
  } cases[] = {
      // The last line keeps its last character: only a newline is cut.
      {":0300300002337A1E\n:01004000556A",
       {"L", ":0300300002337A1E", ":01004000556A", ":00000001FF"}},
      // DOS text: CR dropped, 1Ah ends the file.
      {":0300300002337A1E\r\n\x1Ahello\r\n", {"L", ":0300300002337A1E", ":00000001FF"}},
  };
  for (const auto& c : cases) {
    Open();
    const std::string hex = WriteFile("open.hex", c.text);
    EXPECT_EQ(RunForgettingPreparation("load " + hex, LoadCommand), 1) << c.text;
    EXPECT_EQ(host.TakeOutput(), "") << c.text;
    EXPECT_EQ(wire->TakeLines(), c.sent) << c.text;
    EXPECT_EQ(RunForgettingPreparation("verify " + hex, VerifyCommand), 1) << c.text;
    EXPECT_EQ(host.TakeOutput(), "   No Verification errors") << c.text;
  }
}

TEST_F(LoadVerifyTest, LongRecordIsLoadedButNotVerified) {
  Open();
  Bytes forty(40);
  for (size_t i = 0; i < forty.size(); ++i) forty[i] = static_cast<uint8_t>(0xC0 + i);
  const std::string hex =
      WriteFile("long.hex", RecordLine(0x0030, {1, 2, 3}) + "\n" + RecordLine(0x0100, forty) +
                                "\n" + RecordLine(0x0200, {9}) + "\n:00000001FF\n");
  EXPECT_EQ(RunForgettingPreparation("load " + hex, LoadCommand), 1);
  EXPECT_EQ(wire->TakeLines(), (Lines{"L", RecordLine(0x0030, {1, 2, 3}), RecordLine(0x0100, forty),
                                      RecordLine(0x0200, {9}), ":00000001FF"}));
  EXPECT_EQ(Memory(0x0100, 40), forty);
  Poke(0x0200, {0x77});  // behind the long record: never compared

  EXPECT_EQ(RunForgettingPreparation("verify " + hex, VerifyCommand), 1);
  EXPECT_EQ(host.TakeOutput(),
            "   Line 2 has more than 32 data bytes.  Unable to process it.\n"
            "   No Verification errors");
  EXPECT_EQ(Requests(), (Lines{"D 30 32"}));
}

TEST_F(LoadVerifyTest, LoadErrorsReportedByTheLoader) {
  Open("loaderror");
  const std::string hex = WriteFile("a.hex", RecordLine(0x0030, {1, 2, 3}) + "\n");
  EXPECT_EQ(RunForgettingPreparation("load " + hex, LoadCommand), 0);
  EXPECT_EQ(host.TakeOutput(), "   Errors during Loading.");
}

TEST_F(LoadVerifyTest, AnErrorReportIsFoundWhereverItStandsInTheAnswer) {
  const struct {
    std::string answer;
    int result;
    const char* output;
  } cases[] = {
      {std::string(300, '.') + "\r\nE:RECORD\r\n>", 0, "   Errors during Loading."},
      {std::string(248, '.') + "E:RECORD\r\n>", 0, "   Errors during Loading."},
      {std::string(300, '.') + "E\r\n:\r\n>", 1, ""},
      {std::string(300, '.') + "\r\n>", 1, ""},
  };
  for (const auto& c : cases) {
    OpenScripted([&](const std::string& line) { return line == ":00000001FF" ? c.answer : ""; });
    const std::string hex = WriteFile("a.hex", RecordLine(0x0030, {1, 2, 3}) + "\n");
    EXPECT_EQ(RunUnprepared("load " + hex, LoadCommand), c.result) << c.answer;
    EXPECT_EQ(host.TakeOutput(), c.output) << c.answer;
  }
}

TEST_F(LoadVerifyTest, LoadWithoutPromptIsAFailure) {
  ScriptedPeer* peer = OpenScripted([](const std::string&) { return ""; });
  const std::string hex = WriteFile("a.hex", RecordLine(0x0030, {1, 2, 3}) + "\n");
  EXPECT_EQ(RunUnprepared("load " + hex, LoadCommand), 0);
  EXPECT_EQ(host.TakeOutput(), "   Prompt not seen.  Connection may have been lost.");
  EXPECT_EQ(peer->Written(), "L\r" + RecordLine(0x0030, {1, 2, 3}) + "\r:00000001FF\r");
}

TEST_F(LoadVerifyTest, FilesThatCannotBeOpenedOrRead) {
  Open();
  const std::string missing = PathOf("missing.hex");
  for (CommandHandler handler : {LoadCommand, VerifyCommand}) {
    EXPECT_EQ(RunForgettingPreparation("load " + missing, handler), 0);
    EXPECT_EQ(host.TakeOutput(), "   Unable to open file: " + missing + "\n");
  }
  EXPECT_EQ(wire->TakeLines(), Lines{});

  // Reading from the start of a process's memory fails with an I/O error.
  EXPECT_EQ(RunForgettingPreparation("load /proc/self/mem", LoadCommand), 0);
  EXPECT_EQ(host.TakeOutput(), "   Unable to read file: /proc/self/mem\n");
  EXPECT_EQ(wire->TakeLines(), (Lines{"L", ":00000001FF"}));  // the loader leaves its load mode
  EXPECT_EQ(RunForgettingPreparation("verify /proc/self/mem", VerifyCommand), 0);
  EXPECT_EQ(host.TakeOutput(), "   Unable to read file: /proc/self/mem\n");
}

TEST_F(LoadVerifyTest, VerifyListsEveryChangedByte) {
  Open();
  ASSERT_EQ(RunForgettingPreparation("load " + Example(), LoadCommand), 1);
  Poke(0x0004, {0x77});
  Poke(0x00D9, {'0'});  // "HELLO" -> "HELL0"
  EXPECT_EQ(RunForgettingPreparation("verify " + Example(), VerifyCommand), 0);
  EXPECT_EQ(host.TakeOutput(),
            "Address CmpVal MemVal\n"
            " 0004H   00H    77H\n"
            " 00D9H   4FH    30H\n");
}

TEST_F(LoadVerifyTest, SilentVerifyStopsAtTheFirstDifference) {
  Open();
  ASSERT_EQ(RunForgettingPreparation("load " + Example(), LoadCommand), 1);
  EXPECT_EQ(RunForgettingPreparation("perify " + Example(), VerifyCommand), 1);
  EXPECT_EQ(host.TakeOutput(), "");
  Poke(0x0004, {0x77});
  EXPECT_EQ(RunForgettingPreparation("perify " + Example(), VerifyCommand), 0);
  EXPECT_EQ(host.TakeOutput(), "");
  // The third record holds 0004h; it is read twice, to confirm the difference.
  EXPECT_EQ(Requests().size(), 4u);
}

TEST_F(LoadVerifyTest, PauseAfterEveryTenthDifference) {
  auto differences = [&](int from, int to) {
    std::string text;
    char line[32];
    for (int i = from; i < to; ++i) {
      std::snprintf(line, sizeof line, " %04XH   55H    00H\n", i);
      text += line;
    }
    return text;
  };
  const std::string header = "Address CmpVal MemVal\n";
  const std::string pause = "Enter Q to Stop\n";
  const struct {
    const char* keys;
    std::string output;
    size_t requests;  // two for each record: a difference is read again
  } cases[] = {
      {"", header + differences(0, 10) + pause + differences(10, 20) + pause + differences(20, 25),
       4},
      {"q", header + differences(0, 10) + pause, 2},
      {"Q", header + differences(0, 10) + pause, 2},
      {" q", header + differences(0, 10) + pause + differences(10, 20) + pause, 4},
  };
  for (const auto& c : cases) {
    Open();
    const std::string hex = WriteFile("55.hex", RecordLine(0x0000, Bytes(16, 0x55)) + "\n" +
                                                    RecordLine(0x0010, Bytes(9, 0x55)) + "\n");
    host.QueueKeys(c.keys);
    EXPECT_EQ(RunForgettingPreparation("verify " + hex, VerifyCommand), 0) << c.keys;
    EXPECT_EQ(host.TakeOutput(), c.output) << c.keys;
    EXPECT_EQ(Requests().size(), c.requests) << c.keys;
  }
}

TEST_F(LoadVerifyTest, RecordsTheLoaderSendsInShorterLinesAreComparedInFull) {
  Open("record=8");
  const std::string hex = WriteFile("32.hex", RecordLine(0x0100, Bytes(32, 0x00)) + "\n");
  EXPECT_EQ(RunForgettingPreparation("verify " + hex, VerifyCommand), 1);
  EXPECT_EQ(host.TakeOutput(), "   No Verification errors");
  EXPECT_EQ(Requests(), (Lines{"D 100 11F"}));

  Poke(0x011D, {0x42});  // in the fourth line of the answer
  EXPECT_EQ(RunForgettingPreparation("verify " + hex, VerifyCommand), 0);
  EXPECT_EQ(host.TakeOutput(), "Address CmpVal MemVal\n 011DH   00H    42H\n");
}

TEST_F(LoadVerifyTest, VerifyPassesWhateverTheLoadersRecordLength) {
  for (int record : {1, 7, 8, 15, 16, 32}) {
    Open("record=" + std::to_string(record));
    ASSERT_EQ(RunForgettingPreparation("load " + Example(), LoadCommand), 1) << record;
    EXPECT_EQ(host.TakeOutput(), "") << record;
    wire->TakeLines();
    EXPECT_EQ(RunForgettingPreparation("verify " + Example(), VerifyCommand), 1) << record;
    EXPECT_EQ(host.TakeOutput(), "   No Verification errors") << record;
    EXPECT_EQ(Requests().size(), 21u) << record;  // one per file record, none asked again
  }
}

TEST_F(LoadVerifyTest, RecordWithoutBytesIsNotRequested) {
  Open();
  const std::string hex =
      WriteFile("empty.hex", ":00100000F0\n" + RecordLine(0x0030, {0, 0}) + "\n:00000001FF\n");
  EXPECT_EQ(RunForgettingPreparation("verify " + hex, VerifyCommand), 1);
  EXPECT_EQ(host.TakeOutput(), "   No Verification errors");
  EXPECT_EQ(Requests(), (Lines{"D 30 31"}));
}

TEST_F(LoadVerifyTest, WrongChecksumsAreReportedWithTheirLinesAndStillSent) {
  Open();
  const std::string hex = WriteFile("sums.hex",
                                    ":0300300002337A1F\n"  // one off
                                    ":02010000123400\n"    // zero
                                    ":01004000556A\n"      // right
                                    ":00000001FE\n");      // the end record's own
  EXPECT_EQ(RunForgettingPreparation("load " + hex, LoadCommand), 0);
  EXPECT_EQ(host.TakeOutput(),
            "   Bad checksum in line 1\n   Bad checksum in line 2\n   Bad checksum in line 4\n");
  EXPECT_EQ(wire->TakeLines(),
            (Lines{"L", ":0300300002337A1E", ":020100001234B7", ":01004000556A", ":00000001FF"}));
  EXPECT_EQ(Memory(0x0030, 3), (Bytes{0x02, 0x33, 0x7A}));
  EXPECT_EQ(Memory(0x0100, 2), (Bytes{0x12, 0x34}));
}

TEST_F(LoadVerifyTest, AFileWithoutDataRecordsIsNeitherLoadedNorVerified) {
  const char* const files[] = {
      "",                            // empty
      "# ZAV\n\nSome text.\n",       // no record at all
      ":00000001FF\n",               // the end record alone
      ":00100000F0\n:00000001FF\n",  // a record without bytes
  };
  for (const char* text : files) {
    Open();
    const std::string path = WriteFile("none.hex", text);
    EXPECT_EQ(RunForgettingPreparation("load " + path, LoadCommand), 0) << text;
    std::string output = host.TakeOutput();
    EXPECT_TRUE(output.ends_with("   Nothing loaded: no data records in " + path + "\n")) << output;
    EXPECT_EQ(RunForgettingPreparation("verify " + path, VerifyCommand), 0) << text;
    output = host.TakeOutput();
    EXPECT_TRUE(output.ends_with("   Nothing verified: no data records in " + path + "\n"))
        << output;
    EXPECT_EQ(Requests(), Lines{}) << text;
    // A silent run says so too: PROGRAM must not go on to lock an unchecked part.
    EXPECT_EQ(RunForgettingPreparation("perify " + path, VerifyCommand), 0) << text;
    EXPECT_NE(host.TakeOutput().find("   Nothing verified"), std::string::npos) << text;
  }
}

// A part that never answers: a request met by silence is followed by one
// XON (a damaged byte may have left the loader paused), each retry by XON and
// ctrl-C (which ends whatever the loader was doing), bytes that never came
// back are not compared, and once six requests in a row got no answer the
// line is dead and VERIFY ends instead of timing out on every record left.
TEST_F(LoadVerifyTest, ADeadLineEndsVerifyWithoutComparingAnything) {
  Open("silent");
  std::string text;
  for (uint16_t address : {0x30, 0x40, 0x50}) text += RecordLine(address, {1, 2, 3}) + "\n";
  const std::string hex = WriteFile("a.hex", text);
  EXPECT_EQ(RunUnprepared("verify " + hex, VerifyCommand), 0);
  EXPECT_EQ(host.TakeOutput(),
            "   <CAUTION: Compares at addresses 0030H through 0032H are suspect>\n"
            "   Prompt not seen.  Connection may have been lost.");
  const Lines retry(5,
                    "\x11\x11\x03"
                    "D 30 32");
  Lines expected{"D 30 32"};
  expected.insert(expected.end(), retry.begin(), retry.end());
  expected.push_back("\x11");
  EXPECT_EQ(wire->TakeLines(), expected);

  EXPECT_EQ(RunUnprepared("perify " + hex, VerifyCommand), 0);
  EXPECT_EQ(host.TakeOutput(),
            "   <CAUTION: Compares at addresses 0030H through 0032H are suspect>\n");
}

// What a line at the wrong speed brings back: bytes, line ends, even ">" and
// ":", but never a true record, a report or a prompt where the loader puts one.
const char kGarbage[] =
    ":\x1f"
    "3A9>0\r\n\x7e\x1e\x0e>x\r\n:0000z001FF\r\nE\x0eR>\r\n";

// A line that answers every request with garbage is dead after six requests,
// as a silent one is; one that answers with refusals (a damaged request made
// the loader take the next ones for records to load) is alive and noisy.
TEST_F(LoadVerifyTest, GarbageIsNoAnswerButARefusalIs) {
  const struct {
    const char* answer;
    bool dead;
  } cases[] = {{kGarbage, true}, {"E:RECORD\r\n", false}};
  for (const auto& c : cases) {
    OpenScripted([&](const std::string& line) -> std::string {
      return line.find("D ") != std::string::npos ? c.answer : "";
    });
    std::string text;
    for (uint16_t address : {0x30, 0x40}) text += RecordLine(address, {1, 2, 3}) + "\n";
    EXPECT_EQ(RunUnprepared("verify " + WriteFile("a.hex", text), VerifyCommand), 0);
    const std::string output = host.TakeOutput();
    const std::string dead = "   Prompt not seen.  Connection may have been lost.";
    EXPECT_EQ(output.ends_with(dead), c.dead) << output;
    EXPECT_EQ(output.find("0040H through 0042H") != std::string::npos, !c.dead) << output;
  }
}

// Answers that bring no true record of the bytes asked for: the request is
// made again until twelve in a row brought nothing, and nothing is compared.
// A true record of another address means the loader misread the request: its
// answer is cut short with ctrl-C.
TEST_F(LoadVerifyTest, AnswersThatAreNoTrueRecordAreAskedForAgainAndNeverCompared) {
  const std::string caution =
      "   <CAUTION: Compares at addresses 0030H through 0032H are suspect>\n";
  const struct {
    std::string record;
    bool interrupted;
  } cases[] = {
      {":0300300099G100", false},             // a digit garbled into no digit
      {":G3003000010203F7", false},           // no count
      {":03003000990203F0", false},           // a wrong checksum
      {RecordLine(0x0040, {1, 2, 3}), true},  // a true record, of another address
      {RecordLine(0x0031, {2, 3}), true},     // one that leaves a gap
      {RecordLine(0x0030, {}), true},         // one without bytes
  };
  for (const auto& c : cases) {
    const std::string answer = c.record + "\r\n:00000001FF\r\n>";
    ScriptedPeer* peer = OpenScripted([&](const std::string& line) -> std::string {
      return line.find("D ") != std::string::npos ? answer : "";
    });
    const std::string hex = WriteFile("a.hex", RecordLine(0x0030, {1, 2, 3}) + "\n");
    EXPECT_EQ(RunUnprepared("verify " + hex, VerifyCommand), 0) << c.record;
    EXPECT_EQ(host.TakeOutput(), caution) << c.record;
    const std::string written = peer->Written();
    std::string requests;
    for (char byte : written)
      requests += byte == '\x03' || byte == '\x11' ? "" : std::string(1, byte);
    std::string twelve;
    for (int i = 0; i < ReadBackLink::kFruitlessRequests; ++i) twelve += "D 30 32\r";
    EXPECT_EQ(requests, twelve) << c.record;
    // This peer never gives the prompt that follows a ctrl-C, so each cut
    // answer is followed by the usual recovery too.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\x03'),
              c.interrupted ? 2 * ReadBackLink::kFruitlessRequests : 0)
        << c.record;
    EXPECT_EQ(RunUnprepared("perify " + hex, VerifyCommand), 0) << c.record;
    EXPECT_EQ(host.TakeOutput(), caution) << c.record;
  }
}

TEST_F(LoadVerifyTest, ARetryAsksOnlyForTheBytesStillMissing) {
  // The first answer breaks off after its first record of 8; the second brings the rest.
  int answers = 0;
  const Bytes bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ScriptedPeer* peer = OpenScripted([&](const std::string& line) -> std::string {
    if (line.rfind("D ", 0) != 0) return "";
    if (answers++ == 0) {
      return RecordLine(0x0030, Bytes(bytes.begin(), bytes.begin() + 8)) + "\r\n:0400380009\r\n>";
    }
    return RecordLine(0x0038, Bytes(bytes.begin() + 8, bytes.end())) + "\r\n:00000001FF\r\n>";
  });
  const std::string hex = WriteFile("a.hex", RecordLine(0x0030, bytes) + "\n");
  EXPECT_EQ(RunUnprepared("verify " + hex, VerifyCommand), 1);
  EXPECT_EQ(host.TakeOutput(), "   No Verification errors");
  EXPECT_EQ(peer->Written(), "D 30 3B\rD 38 3B\r");
}

}  // namespace
}  // namespace zav::testing
