// PROGRAM's arguments, its refusals in a script, and the dialogue that makes
// or edits the configuration file.
#include <gtest/gtest.h>

#include <string>

#include "program/config_dialogue.h"
#include "program/config_table.h"
#include "program_fixture.h"

namespace zav::testing {
namespace {

// The key line among `lines`, or "" when none was sent.
std::string KeyLine(const Lines& lines) {
  // Only lines starting with "K " match; the first one is returned.
  for (const std::string& line : lines) {
    if (line.rfind("K ", 0) == 0) return line;
  }
  return "";
}

TEST_F(ProgramTest, ArgumentsThatCannotBeUsedAreRefused) {
  Open();
  const std::string hex = Hex();
  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"", "   ERROR: Filename Required."},
      {hex + " /x", "   ERROR: Invalid argument"},
      {hex + " /", "   ERROR: Invalid argument"},  // "/edit" needs two letters
      {PathOf("missing.hex"), "   Unable to open file: " + PathOf("missing.hex") + "\n"},
  };
  // Each refusal returns 0, prints only its message and sends nothing to the part.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(Program(c.arguments), 0);
    EXPECT_EQ(host.TakeOutput(), c.message);
    EXPECT_EQ(wire->TakeLines(), Lines{});
  }
  // None of the refused calls creates a configuration file.
  EXPECT_FALSE(ConfigExists());
}

TEST_F(ProgramTest, AScriptCannotAskQuestions) {
  Open();
  // With a script running, PROGRAM must not ask questions, so a missing file and /edit are both
  // refused.
  zav.shell.scriptRunning = 1;
  host.QueueInput("\n\n\n\n");  // must not be read
  EXPECT_EQ(Program(Hex()), 0);
  EXPECT_EQ(host.TakeOutput(), "   ERROR: Can not create configuration file from a script.");
  EXPECT_FALSE(ConfigExists());

  WriteConfig("verify no\n");
  EXPECT_EQ(Program("/edit " + Hex()), 0);
  EXPECT_EQ(host.TakeOutput(), "   ERROR: Can not edit configuration file from a script.");
  EXPECT_EQ(wire->TakeLines(), Lines{});

  // With its file there, a script programs without questions.
  EXPECT_EQ(Program(Hex()), 1);
  // The existing file is used as it is, not rewritten.
  EXPECT_EQ(ReadConfig(), "verify no\n");
}

TEST_F(ProgramTest, EnterToEveryQuestionWritesTheDefaults) {
  const struct {
    const char* options;
    const char* input;
    const char* prompts;
    const char* file;
  } cases[] = {
      {"", "\n\n\n\n",
       "Configuration:  Press return for default value.\n"
       "   range (32k) =    partition (1000) =    locking (no) =    verify (yes) = ",
       "range 32k\npartition 1000\nlocking no\nverify yes\n"},
      {"model=0", "\n\n\n\n\n\n",
       "Configuration:  Press return for default value.\n"
       "   range (32k) =    partition (1000) =    locking (no) =    verify (yes) = "
       "   encryption (no) =    key (random) = ",
       "range 32k\npartition 1000\nlocking no\nverify yes\nencryption no\nkey random\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Open(c.options);
    // No configuration file is there, so the dialogue runs and every Enter takes the bracketed
    // default.
    std::filesystem::remove(Config());
    host.QueueInput(c.input);
    EXPECT_EQ(Program(Hex()), 1);
    const std::string output = host.TakeOutput();
    // The prompts share lines because each answer is read without echo; the contents follow after
    // a blank line.
    EXPECT_TRUE(output.starts_with(std::string(c.prompts) + "\nConfiguration Contents:\n"))
        << output;
    EXPECT_EQ(ReadConfig(), c.file);
    const Lines lines = wire->TakeLines();
    // Twenty-one read-backs come from verify yes. The last line is not "Z" because locking
    // defaults to no.
    EXPECT_EQ(CountReads(lines), 21u);
    EXPECT_NE(lines.back(), "Z");
  }
}

TEST_F(ProgramTest, RefusedAnswersAreAskedAgain) {
  Open("model=2");
  // Model 2 refuses 48k and lists the sizes it accepts. 1800 is not a legal partition, zz is not a
  // number and "maybe" is not yes or no, so each of these is asked again. Y and n are then taken
  // for locking and verify.
  host.QueueInput(
      "48k\n"
      "64 64 F\n"  // 64k 64k fixed, taken as typed in lower case
      "1800\n"
      "zz\n"
      "2000\n"
      "maybe\n"
      "Y\n"
      "n\n");
  EXPECT_EQ(Program(Hex()), 1);
  EXPECT_TRUE(host.TakeOutput().starts_with(
      "Configuration:  Press return for default value.\n"
      "   range (32k) = "
      "   Answer must be: 8K, 16K, 32K, 64K, 32K 64K, 64K 32K, 64K 64K, or 128K.\n"
      "Incorrect response, Re-enter.\n"
      "   range (32k) = "
      "   partition (1000) =    Legal Partitions are:\n"
      "      0000  1000  2000  3000  4000  5000  6000  7000  \n"
      "      8000  9000  A000  B000  C000  D000  E000  FFFF  \n"
      "Incorrect response, Re-enter.\n"
      "   partition (1000) =    Unable to convert number.Incorrect response, Re-enter.\n"
      "   partition (1000) = "
      "   locking (no) = Incorrect response, Re-enter.\n"
      "   locking (no) = "
      "   verify (yes) = "
      "\nConfiguration Contents:\n"
      "   range:  64 64 f\n   partition:  2000\n   locking:  yes\n   verify:  no\n"
      "\nUnlocking..."));
  // The range is saved as typed, lower-cased, not rewritten as "64k 64k fixed".
  EXPECT_EQ(ReadConfig(), "range 64 64 f\npartition 2000\nlocking yes\nverify no\n");
  const Lines lines = wire->TakeLines();
  // 64k 64k: MCON bits 1 and 3, RPCTL bit 0 off; then partition 2 over it.
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 5),
            (Lines{"U", "W MCON 0", "W MCON 2A", "W RPCTL 0", "W MCON 2A"}));
  // Locking yes, so the sequence ends with "Z".
  EXPECT_EQ(lines.back(), "Z");
}

TEST_F(ProgramTest, EditShowsTheFileValuesAndRewritesIt) {
  Open();
  // /edit is accepted both after the file name and, as /e, before it.
  for (const char* form : {"%s /edit", "/e %s"}) {
    SCOPED_TRACE(form);
    // The abbreviated "v n" still supplies verify's default (no), and the file's range 16k becomes
    // range's default.
    WriteConfig("v n\nrange 16k\n");
    host.QueueInput("\n3000\n\n\n");
    char arguments[512];
    std::snprintf(arguments, sizeof arguments, form, Hex().c_str());
    EXPECT_EQ(Program(arguments), 1);
    EXPECT_TRUE(host.TakeOutput().starts_with(
        "in exist\n"
        "Configuration:  Press return for default value.\n"
        "   range (16k) =    partition (1000) =    locking (no) =    verify (no) = "));
    // The file is rewritten with full keywords and every item, including the partition default the
    // first file left out.
    EXPECT_EQ(ReadConfig(), "range 16k\npartition 3000\nlocking no\nverify no\n");
  }
}

// The key from the file is masked in both the prompt and the contents, but stays in the file.
TEST_F(ProgramTest, TheKeyIsNeverShownOnlyRandomIs) {
  Open("model=0");
  WriteConfig("encryption yes\nkey \"abcde\"\n");
  host.QueueInput("\n\n\n\n\n\n");
  EXPECT_EQ(Program(Hex() + " /edit"), 1);
  std::string shown = host.TakeOutput();
  EXPECT_NE(shown.find("   key (********) = "), std::string::npos) << shown;
  EXPECT_NE(shown.find("   key:  ********\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("abcde"), std::string::npos) << shown;
  EXPECT_NE(ReadConfig().find("\nkey \"abcde\"\n"), std::string::npos);  // the file keeps it

  WriteConfig("encryption yes\nkey r\n");
  EXPECT_EQ(Program(Hex()), 1);
  // A key of "r" is shown as it stands.
  EXPECT_NE(host.TakeOutput().find("   key:  r\n"), std::string::npos);
}

TEST_F(ProgramTest, InputEndingInTheDialogueStopsWithoutWritingOrSending) {
  Open();
  // The input ends at the partition question, so nothing is saved and nothing goes to the part.
  host.QueueInput("64k\n");  // one answer, then the input ends
  EXPECT_EQ(Program(Hex()), 0);
  EXPECT_EQ(host.TakeOutput(),
            "Configuration:  Press return for default value.\n"
            "   range (32k) =    partition (1000) = "
            "\n   Input ended: configuration not saved. Part NOT programmed.");
  EXPECT_FALSE(ConfigExists());
  EXPECT_EQ(wire->TakeLines(), Lines{});
}

TEST_F(ProgramTest, LongAnswersAreCutToWhatAnItemKeeps) {
  Open("model=0");
  // The key answer is longer than the buffer; only its first 18 characters stay.
  host.QueueInput("\n\n\n\ny\n" + std::string("00112233445566778899aabbcc") +
                  std::string(200, 'f') + "\n");
  EXPECT_EQ(Program(Hex()), 1);
  // Only the first 18 characters of the key are kept: "001122334455667788".
  EXPECT_NE(ReadConfig().find("\nkey 001122334455667788\n"), std::string::npos) << ReadConfig();
  // The key line carries the first five bytes in hex without leading zeros, so 00h is sent as "0".
  EXPECT_EQ(KeyLine(wire->TakeLines()), "K 0 11 22 33 44");
}

TEST_F(ProgramTest, QuotedKeysReachTheKeyAsTheCommandLineGivesThem) {
  const struct {
    const char* value;
    const char* keyLine;
  } cases[] = {
      {"\"abc\"", "K 61 62 63 0 0"},  // the closing quote is not part of the key
      {"'ab c'", "K 61 62 20 63 0"},  // a single quote as on the command line
      {"\"hello world", "K 68 65 6C 6C 6F"},
      {"a1b2", "K A1 B2 0 0 0"},
  };
  // A quoted key is sent as its characters' codes, padded with zeros to five bytes and cut at
  // five; an unquoted key such as a1b2 is read as hex digits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Open("model=0");
    WriteConfig(std::string("encryption yes\nkey ") + c.value + "\n");
    EXPECT_EQ(Program(Hex()), 1);
    EXPECT_EQ(KeyLine(wire->TakeLines()), c.keyLine);
  }
}

// A saved answer must also pass the file's check when it is read back, where
// only a blank may follow the first size word (the tokenizer also parts words
// at commas and tabs).
TEST(ConfigDialogueTest, RangeAnswersFollowTheModel) {
  // No simulated part is needed: AnswerAccepted is checked directly against the range item of the
  // table.
  FakeHost host;
  Zav zav{host};
  const ConfigTable table = MakeConfigTable();
  const struct {
    int16_t model;
    const char* answer;
    bool accepted;
  } cases[] = {
      {0, "8k", true},       {0, "32", true},        {0, "16k", false},
      {0, "32k 64k", false}, {0, "8k fixed", false}, {1, "64 64 f", true},
      {1, "128", true},      {1, "8 f", false},      {2, "32k variable", true},
      {2, "16k 8k", false},  {2, ",", false},        {1, "64k 32k fixed", true},
      {1, "32k,64k", false}, {2, "64k\t32k", false}, {0, "8k,", false},
      {1, "32k 64k,", true}, {1, " \t32k", true},
  };
  // Under model 0, only 8k and 32k pass. "8k," is refused because a comma follows the first size
  // word directly, while "32k 64k," passes under model 1 because a blank follows the first word.
  for (const auto& c : cases) {
    zav.target.partModel = c.model;
    std::string answer = c.answer;
    EXPECT_EQ(AnswerAccepted(zav, table[CONFIG_RANGE], answer), c.accepted)
        << c.model << " " << c.answer;
  }
}

}  // namespace
}  // namespace zav::testing
