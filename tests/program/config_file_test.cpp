// The configuration file: splitting its lines, its name, checking every line
// (with one message per faulty line), and replacing it safely.
#include "program/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program/config_table.h"
#include "program_fixture.h"

namespace zav::testing {
namespace {

TEST(ConfigLineTest, SplitsKeywordAndValue) {
  const struct {
    const char* line;
    int16_t parts;
    const char* keyword;
    const char* value;
  } cases[] = {
      {"range 32k\n", 2, "range", "32k"},
      {" \t RANGE \t 64K 32K  \n", 2, "range", "64k 32k  "},  // trailing blanks kept
      {"verify\n", 1, "verify", ""},
      {"verify   \n", 1, "verify", ""},
      {"\n", 0, "", ""},
      {"   \t\n", 0, "", ""},
      {"\x01 range 8k\n", 0, "", ""},                                        // no printable keyword
      {"key 0123456789abcdef0123456789\n", 2, "key", "0123456789abcdef01"},  // 18 kept
      {"averyveryverylongkeyword x\n", 2, "averyveryverylo", "x"},           // 15 kept
      {"partition 1000", 2, "partition", "1000"},  // a last line without newline
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ConfigLine line;
    EXPECT_EQ(SplitConfigLine(c.line, line), c.parts);
    if (c.parts > 0) {
      EXPECT_EQ(line.keyword, c.keyword);
    }
    if (c.parts > 1) {
      EXPECT_EQ(line.value, c.value);
    }
  }
}

TEST(ConfigLineTest, YesAndNoAreNormalised) {
  const struct {
    const char* text;
    int16_t result;
    const char* normalised;
  } cases[] =
      {
          {"y", 1, "yes"}, {"YE", 1, "yes"}, {"yes", 1, "yes"},   {"n", 2, "no"},
          {"No", 2, "no"}, {"", 0, ""},      {"yess", 0, "yess"}, {"maybe", 0, "maybe"},
          {"y ", 0, "y "},  // a trailing blank belongs to the value
      };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(NormaliseYesNo(text), c.result) << c.text;
    EXPECT_EQ(text, c.normalised) << c.text;
  }
}

TEST(ConfigLineTest, ConfigurationNameFollowsTheHexFile) {
  const struct {
    const char* hex;
    const char* config;
  } cases[] = {
      {"test.hex", "test.cfg"},
      {"test", "test.cfg"},
      {"test.a.b", "test.cfg"},
      {"test.", "test.cfg"},
      {"../boards/v1.2/test.hex", "../boards/v1.2/test.cfg"},
      {"./test", "./test.cfg"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConfigFileName(c.hex), c.config) << c.hex;
}

// Every faulty line is reported, in order, and nothing reaches the part.
TEST_F(ProgramTest, FaultyLinesAreAllReportedAndThePartIsNotProgrammed) {
  const struct {
    const char* options;
    std::string config;
    const char* messages;
  } cases[] = {
      {"",
       "range 32k\n"
       "bogus 1\n"
       "key abc\n"
       "Encr no\n"
       "range\n"
       "locking maybe\n"
       "partition xyz\n"
       "range 48k\n"
       "range 64kb\n"
       "verify\tyes\n",
       "   Line  2. Invalid Command: <bogus>\n"
       "   Line  3. Command <key> not available with Target Part\n"
       "   Line  4. Command <encr> not available with Target Part\n"
       "   Line  5. Command <range> needs an argument.\n"
       "   Line  6. <locking> command needs a YES or NO.\n"
       "   Unable to convert number.\n   Line  7. <partition> command needs a NUMBER.\n"
       "   Line  8. Range command needs a valid size.\n"
       "   Line  9. Range command needs a valid size.\n"},
      {"model=0", "range 16k\nrange 48k\nencryption perhaps\nkey\nrange 8k fixed\n",
       "   Line  1. Range command needs 8K or 32K.\n"
       "   Line  2. Range command needs a valid size.\n"
       "   Line  3. <encryption> command needs a YES or NO.\n"
       "   Line  4. Command <key> needs an argument.\n"},
      {"",
       // A line longer than the buffer is read in pieces; each piece counts as a line.
       "range 32k" + std::string(118, ' ') + "zz 1\nl maybe\n",
       "   Line  2. Invalid Command: <zz>\n"
       "   Line  3. <locking> command needs a YES or NO.\n"},
      {"",
       // Damaged lines hold no keyword, or a NUL; skipping them would drop
       // the setting without a word.
       std::string("range 32k\n\x01locking yes\n \x7fverify no\n\xe9locking yes\n") +
           std::string("locking yes\0\n\0verify no\n\f\n\t \n", 29) + "range 32k" +
           std::string(118, ' ') + "\x02\n",
       "   Line  2. Invalid Command: <?locking yes>\n"
       "   Line  3. Invalid Command: <?verify no>\n"
       "   Line  4. Invalid Command: <?locking yes>\n"
       "   Line  5. Invalid Command: <locking yes?>\n"
       "   Line  6. Invalid Command: <?verify no>\n"
       "   Line  7. Invalid Command: <?>\n"
       "   Line 10. Invalid Command: <?>\n"},
      {"",
       // An end-of-file mark hides what follows: reported where it stands.
       "range 32k\nverify no\x1a\nlocking yes\n",
       "   Line  2. End-of-file mark (1Ah) with lines after it.\n"},
      {"", "range 32k\n\x1a\x1a\n \x1alocking yes\n",
       "   Line  2. End-of-file mark (1Ah) with lines after it.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    Open(c.options);
    WriteConfig(c.config);
    EXPECT_EQ(Program(Hex()), 0);
    EXPECT_EQ(host.TakeOutput(), std::string("in exist\n") + c.messages +
                                     "   Errors detected in Config file. Part NOT programmed.");
    EXPECT_EQ(wire->TakeLines(), Lines{});
    EXPECT_EQ(ReadConfig(), c.config);
  }
}

TEST_F(ProgramTest, AFailedWriteKeepsTheOldFile) {
  Open();
  const std::string old = "range 32k\npartition 2000\n";
  WriteConfig(old);
  // The new file is made beside the old one; a folder in its place makes that fail.
  std::filesystem::create_directory(Config() + ".zav-new");
  host.QueueInput("\n\nyes\n\n");
  EXPECT_EQ(Program(Hex() + " /e"), 1);  // the part is still programmed
  const std::string output = host.TakeOutput();
  EXPECT_NE(output.find("   Unable to write to file: " + Config() + "\n"), std::string::npos)
      << output;
  EXPECT_NE(output.find("   locking:  yes\n"), std::string::npos) << output;
  EXPECT_EQ(ReadConfig(), old);
}

TEST_F(ProgramTest, AConfigurationThatCannotBeOpenedIsNotMadeAnew) {
  Open();
  std::filesystem::create_directory(Config());  // there, but not a readable file
  EXPECT_EQ(Program(Hex()), 0);
  EXPECT_EQ(host.TakeOutput(), "   Unable to open file: " + Config() + "\n");
  EXPECT_EQ(wire->TakeLines(), Lines{});
  EXPECT_TRUE(std::filesystem::is_directory(Config()));
}

}  // namespace
}  // namespace zav::testing
