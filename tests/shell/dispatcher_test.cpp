/*
 * Checks how a command line becomes a handler run. LookupCommand turns a word or abbreviation into
 * a row position. Dispatch lowers the line's case and skips blank lines. It refuses a row whose
 * argument count, mode, port, DTR or device state does not fit before anything runs. DispatchTest
 * swaps the handlers for SpyHandler, so a run shows as "<ran>" in the output and 7 from Dispatch,
 * while a refusal gives 0 and the check's message. Target hooks are recorded so the tests see when
 * preparation and the PES write happen relative to logging and the handler.
 */
#include <string>
#include <vector>

#include "app/exit_command.h"
#include "shell/console.h"
#include "shell_fixture.h"
#include "support/recording_hooks.h"

namespace zav::testing {
namespace {

constexpr char kUnknown[] = "   Unknown Command - Try Again";

// Every handler replaced by a spy, so the checks are seen on their own.
class DispatchTest : public ShellTest {
 protected:
  DispatchTest() {
    // The loop stops one short of the table size, leaving the last row's handler as it was.
    for (size_t i = 0; i < CommandTable().size() - 1; ++i)
      Row(static_cast<int>(i)).handler = SpyHandler;
  }
  void OpenPort(uint8_t dtr) {
    // Only the port number and the recorded DTR are set; no device is attached.
    zav.port.number = 1;
    zav.portSettings[1].dtr = dtr;
  }
};

struct LookupCase {
  std::string word;
  int16_t position;
};

class LookupTest : public ShellTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LookupTest, FindsTheFirstRowTheWordAbbreviates) {
  std::string line = GetParam().word;
  // LookupCommand takes the word exactly as given, so upper case, a leading comma or quote, or a
  // doubled question mark find nothing.
  EXPECT_EQ(LookupCommand(zav, line.data()), GetParam().position);
  // An unknown word prints the message itself and returns -1.
  EXPECT_EQ(Output(), GetParam().position < 0 ? kUnknown : "");
}

// A word must be an abbreviation the row accepts, not just any prefix. "d" reaches row 11 and
// "dis" row 7, while "di" and "dumps" reach none. "lo" and "loc" match, but "log" does not
// although "logo" and "logt" do.
INSTANTIATE_TEST_SUITE_P(
    Words, LookupTest,
    ::testing::Values(
        // single letters
        LookupCase{"c", 4}, LookupCase{"d", 11}, LookupCase{"e", 14}, LookupCase{"f", 15},
        LookupCase{"g", 17}, LookupCase{"h", 18}, LookupCase{"i", 19}, LookupCase{"l", 22},
        LookupCase{"m", 26}, LookupCase{"p", 30}, LookupCase{"q", 35}, LookupCase{"r", 37},
        LookupCase{"s", 43}, LookupCase{"t", 44}, LookupCase{"u", 47}, LookupCase{"v", 49},
        LookupCase{"w", 51}, LookupCase{"z", 21}, LookupCase{"a", -1}, LookupCase{"b", -1},
        LookupCase{"j", -1}, LookupCase{"n", -1}, LookupCase{"x", -1}, LookupCase{"y", -1},
        LookupCase{"k", -1}, LookupCase{"o", -1},
        // longer words
        LookupCase{"?", 18}, LookupCase{"help", 18}, LookupCase{"dis", 7}, LookupCase{"re", 37},
        LookupCase{"rel", 38}, LookupCase{"rem", 39}, LookupCase{"un", 47}, LookupCase{"unl", 48},
        LookupCase{"lo", 22}, LookupCase{"loc", 23}, LookupCase{"log", -1}, LookupCase{"logo", 24},
        LookupCase{"logt", 25}, LookupCase{"di", -1}, LookupCase{"dumps", -1}, LookupCase{"do", 8},
        LookupCase{"dos", 9}, LookupCase{"ke", 20}, LookupCase{"mo", 27}, LookupCase{"ou", 28},
        LookupCase{"ov", 29}, LookupCase{"pu", 34}, LookupCase{"pr", 33},
        LookupCase{"put_port", 34}, LookupCase{"zav", 21}, LookupCase{"HELP", -1},
        LookupCase{"??", -1}, LookupCase{",help", -1}, LookupCase{"1", -1},
        LookupCase{"\"help", -1}));

TEST_F(ShellTest, EmptyLinesDoNothing) {
  for (const char* line : {"", "\n", " \t\r\n\f"}) {
    // A line of blanks alone runs nothing and returns 1 with no output.
    EXPECT_EQ(Dispatch(line), 1);
    EXPECT_EQ(Output(), "") << "line: " << line;
  }
}

TEST_F(DispatchTest, UpperCaseWordsAndTheQuestionMarkReachTheirRows) {
  // Dispatch lowers the case of the whole line before lookup, so "HELP" reaches the same row as
  // "help" and the argument of "? DIR" arrives as "dir".
  for (const char* line : {"HELP\n", "Help\n", "h\n", "?\n", "? dir\n"}) {
    EXPECT_EQ(Dispatch(line), 7) << line;
    EXPECT_EQ(Output(), "<ran>");
  }
  Dispatch("? DIR\n");
  EXPECT_STREQ(zav.args.Arg(1), "dir");
}

TEST_F(DispatchTest, UnknownWordsReturnOne) {
  EXPECT_EQ(Dispatch("dumps 100\n"), 1);
  EXPECT_EQ(Output(), kUnknown);
}

struct RefusalCase {
  std::string line;
  int16_t terminalMode;
  bool portOpen;
  std::string message;
};

class RefusalTest : public DispatchTest, public ::testing::WithParamInterface<RefusalCase> {};

// Each line fails one check; the earlier checks pass, so the message shows
// which check came first.
TEST_P(RefusalTest, RefusesWithTheCheckMessageAndRunsNothing) {
  const RefusalCase& c = GetParam();
  zav.shell.terminalMode = c.terminalMode;
  if (c.portOpen) OpenPort(1);
  auto& target = Install<RecordingTargetHooks>(zav.targetHooks);
  // A refused line returns 0 and calls no target hook, so neither preparation nor the PES write
  // happens.
  EXPECT_EQ(Dispatch(c.line), 0);
  EXPECT_EQ(Output(), c.message);
  EXPECT_EQ(target.calls, std::vector<std::string>{});
}

constexpr char kArgs[] = "   Incorrect number of arguments given.\n   form: ";
constexpr char kOnlyTerminal[] = "   Can only execute this command in TERMINAL mode.";
constexpr char kOnlyCommand[] = "   Can only execute this command in ZAV mode.";
constexpr char kNoPort[] = "   A com port must be connected first.  Use COM command.";

// The cases show the order of checks. Argument count comes before mode ("term x" in mode 1), and
// mode comes before port ("zav" in mode 0 with no port). A trailing comma counts as one more,
// empty, argument.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusalTest,
    ::testing::Values(
        RefusalCase{"com\n", 0, false, std::string(kArgs) + "com 1 | 2 | 3 | 4"},
        RefusalCase{"com 1 2\n", 0, false, std::string(kArgs) + "com 1 | 2 | 3 | 4"},
        RefusalCase{"cls x\n", 0, false, std::string(kArgs) + "cls "},
        RefusalCase{"write a,\n", 0, false, std::string(kArgs) + "write register_name value"},
        RefusalCase{"fill 1,2,3,,\n", 0, false,
                    std::string(kArgs) + "fill value [from_address [to_address]]"},
        RefusalCase{"fill 1,2,,,\n", 0, false,
                    std::string(kArgs) + "fill value [from_address [to_address]]"},
        RefusalCase{"rem" + std::string(35, ',') + "\n", 0, false,
                    std::string(kArgs) + "remark everything after 'rem' will be ignored"},
        RefusalCase{"zav x\n", 0, false, std::string(kArgs) + "zav "},
        RefusalCase{"zav\n", 0, false, kOnlyTerminal},
        RefusalCase{"debug\n", 0, true, kOnlyTerminal},
        RefusalCase{"capture on\n", 0, true, kOnlyTerminal},
        RefusalCase{"send f\n", 0, true, kOnlyTerminal},
        RefusalCase{"term\n", 1, true, kOnlyCommand},
        RefusalCase{"term x\n", 1, true, std::string(kArgs) + "term "},
        RefusalCase{"crc\n", 0, false, kNoPort}, RefusalCase{"wait 5\n", 0, false, kNoPort},
        RefusalCase{"override\n", 0, false, kNoPort}, RefusalCase{"echo hi\n", 0, false, kNoPort},
        RefusalCase{"zav\n", 1, false, kNoPort}, RefusalCase{"term\n", 0, false, kNoPort}));

TEST_F(DispatchTest, ArgumentRulesAcceptUpToTheirLimit) {
  // The comma right after the word separates; the 34 after it are 33 empty arguments.
  EXPECT_EQ(Dispatch("rem" + std::string(34, ',') + "\n"), 7);
  EXPECT_EQ(zav.args.count, 33);
  EXPECT_EQ(Dispatch("fill 1,2,3\n"), 0);  // passes the count, then needs a port
  // Output is not taken between the two lines, so "<ran>" is the rem run and the port message is
  // the fill refusal.
  EXPECT_EQ(Output(), "<ran>" + std::string(kNoPort));
}

TEST_F(DispatchTest, DtrMustBeOnUnlessOverridden) {
  OpenPort(0);
  // With DTR recorded as 0, a row that needs DTR refuses even though the port is open.
  EXPECT_EQ(Dispatch("run\n"), 0);
  EXPECT_EQ(Output(), "   DTR must be asserted first.  Use PGMODE command.");
  EXPECT_EQ(Dispatch("echo x\n"), 7);  // no DTR needed
  EXPECT_EQ(Output(), "<ran>");
  // The override lets the same row run without DTR; a recorded DTR of 1 does too.
  zav.shell.dtrOverride = 1;
  EXPECT_EQ(Dispatch("run\n"), 7);
  zav.shell.dtrOverride = 0;
  zav.portSettings[1].dtr = 1;
  EXPECT_EQ(Dispatch("run\n"), 7);
  // The runs with override and with DTR 1 leave their marks together.
  EXPECT_EQ(Output(), "<ran><ran>");
}

class FailedDevice : public SerialDevice {
 public:
  void StartReceiving(ReceiveSink) override {}
  void StopReceiving() override {}
  void ResumeReceiving() override {}
  bool SetDivisor(uint16_t) override { return false; }
  bool SetModemLines(const ModemLines&) override { return false; }
  bool SetBreak(bool) override { return false; }
  bool Write(const uint8_t*, size_t) override { return false; }
  bool Drain() override { return false; }
  std::string Failure() const override { return "device unplugged"; }
};

TEST_F(DispatchTest, AFailedDeviceRefusesPortCommands) {
  OpenPort(1);
  // Port 3 with DTR on passes the earlier checks, so only the failed device can refuse.
  zav.port.number = 3;
  zav.portSettings[3].dtr = 1;
  zav.port.device = std::make_unique<FailedDevice>();
  EXPECT_EQ(Dispatch("status\n"), 0);
  EXPECT_EQ(Output(), "   Com 3 device failed: device unplugged  Use COM command.");
  EXPECT_EQ(Dispatch("help\n"), 7);         // needs no port
  EXPECT_EQ(Dispatch("override on\n"), 7);  // sends nothing
  zav.shell.terminalMode = 1;
  EXPECT_EQ(Dispatch("zav\n"), 7);  // terminal mode can always be left
  EXPECT_EQ(Dispatch("capture\n"), 7);
  EXPECT_EQ(Dispatch("echo x\n"), 0);  // would send
  zav.shell.terminalMode = 0;
  zav.port.device.reset();
}

TEST_F(DispatchTest, TargetPreparationRunsForTargetRowsAndCanRefuse) {
  OpenPort(1);
  auto& target = Install<RecordingTargetHooks>(zav.targetHooks);
  // With preparation refused, the target row stops before the handler, the PES write and the log.
  target.prepareAnswer = false;
  zav.shell.logging = 1;
  // A temporary file serves as the log so its contents can be read back.
  zav.shell.logStream.reset(std::tmpfile());

  EXPECT_EQ(Dispatch("lock\n"), 0);
  EXPECT_EQ(Output(), "");                                            // the handler did not run
  EXPECT_EQ(target.calls, std::vector<std::string>{"prepare lock"});  // and no PES write
  std::rewind(zav.shell.logStream.get());
  EXPECT_EQ(std::fgetc(zav.shell.logStream.get()), EOF);  // nothing logged

  target.prepareAnswer = true;
  target.calls.clear();
  // The prepare call receives the lower-cased row name.
  EXPECT_EQ(Dispatch("PUT_PORT 1 2\n"), 7);
  EXPECT_EQ(Dispatch("run\n"), 7);   // not a target row: no preparation
  EXPECT_EQ(Dispatch("help\n"), 7);  // the PES write is for every command
  EXPECT_EQ(target.calls, (std::vector<std::string>{"prepare put_port", "pes", "pes", "pes"}));
}

// Shows whether the line was in the log when the caller ran.
void ShowWhetherLogged(Zav& z) {
  // Seeking to the end and reading the position gives the log's size; any byte means the line was
  // already written.
  std::fseek(z.shell.logStream.get(), 0, SEEK_END);
  z.host.WriteStdout(std::ftell(z.shell.logStream.get()) > 0 ? "logged " : "not logged ");
}

TEST_F(DispatchTest, PesWriteComesBeforeTheLogAndTheHandler) {
  auto& target = Install<RecordingTargetHooks>(zav.targetHooks);
  // The PES hook sees an empty log and the handler a logged line, which pins the order: PES write,
  // log, handler.
  target.onCall = [](Zav& z, const std::string&) { ShowWhetherLogged(z); };
  Row(18).handler = [](Zav& z) -> int16_t {
    ShowWhetherLogged(z);
    return 1;
  };
  zav.shell.logging = 1;
  zav.shell.logStream.reset(std::tmpfile());
  Dispatch("help\n");
  EXPECT_EQ(target.calls, std::vector<std::string>{"pes"});
  EXPECT_EQ(Output(), "not logged logged ");
}

TEST_F(ShellTest, CommandsOfLaterVersionsAreFoundCheckedAndNamed) {
  // Rows 6 and 46 get NotBuiltCommand: they are still looked up and argument-checked, and report
  // the command name in upper case.
  Row(6).handler = NotBuiltCommand;
  Row(46).handler = NotBuiltCommand;
  EXPECT_EQ(Dispatch("Dir\n"), 0);
  EXPECT_EQ(Output(), "   DIR is not available in this version.");
  EXPECT_EQ(Dispatch("ty x\n"), 0);
  EXPECT_EQ(Output(), "   TYPE is not available in this version.");
  // Without its argument, the count check refuses before the not-available message.
  EXPECT_EQ(Dispatch("ty\n"), 0);
  EXPECT_EQ(Output(), std::string(kArgs) + "type file_name");
}

}  // namespace
}  // namespace zav::testing
