// The programming sequence driven by a configuration file: what goes over
// the wire, in which order, and where a failed step stops it.
#include <gtest/gtest.h>

#include <string>

#include "program_fixture.h"

namespace zav::testing {
namespace {

TEST_F(ProgramTest, Model0ProgramsFromTheFileWithKeyVerifyAndLock) {
  Open("model=0");
  const std::string config =
      "range 32k\npartition 1000\nlocking yes\nverify yes\nencryption yes\nkey 0123456789\n";
  WriteConfig(config);
  ASSERT_EQ(Program(Hex()), 1);
  EXPECT_EQ(host.TakeOutput(),
            "in exist\n"
            "\nConfiguration Contents:\n"
            "   range:  32k\n   partition:  1000\n   locking:  yes\n   verify:  yes\n"
            "   encryption:  yes\n   key:  ********\n"
            "\nUnlocking...\nClearing MCON...\nSetting Range...\nSetting Partition..."
            "\nSetting Password...\nLoading...\nVerifying...\nLocking...");
  Lines wire_ = wire->TakeLines();
  Lines expected{"U", "W 0", "W 28", "W 28", "K 1 23 45 67 89", "L"};
  for (const std::string& line : HexLines()) expected.push_back(line);
  ASSERT_GT(wire_.size(), expected.size());
  EXPECT_EQ(Lines(wire_.begin(), wire_.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(CountReads(wire_), 21u);  // one read-back per data record
  EXPECT_EQ(wire_.size(), expected.size() + 21u + 1u);
  EXPECT_EQ(wire_.back(), "Z");
  EXPECT_EQ(Memory(0x00D5, 5), (Bytes{'H', 'E', 'L', 'L', 'O'}));
  EXPECT_TRUE(PartLocked());
  EXPECT_EQ(ReadConfig(), config);  // read, not rewritten
}

TEST_F(ProgramTest, Model1RangeWordsAbbreviatedKeywordsAndNoVerify) {
  Open();
  // Abbreviated keywords, blanks and tabs around them, upper case, empty and
  // blank lines, CR LF line ends, a later line overriding an earlier one, and
  // end-of-file marks padding the end.
  WriteConfig("r 64k 32k\r\n\t  V n\n\n \t \nPART\t2000\nlocking no\nl y\r\n\x1a\x1a\n");
  ASSERT_EQ(Program(Hex()), 1);
  EXPECT_EQ(host.TakeOutput(),
            "in exist\n"
            "\nConfiguration Contents:\n"
            "   range:  64k 32k\n   partition:  2000\n   locking:  yes\n   verify:  no\n"
            "\nUnlocking...\nClearing MCON...\nSetting Range...\nSetting Partition..."
            "\nLoading...\nLocking...");
  // 64k 32k sets MCON bit 1 and RPCTL bit 0 over the mirror (MCON 20, RPCTL 01).
  Lines expected{"U", "W MCON 0", "W MCON 22", "W RPCTL 1", "W MCON 22", "L"};
  for (const std::string& line : HexLines()) expected.push_back(line);
  expected.push_back("Z");  // straight from loading to locking
  EXPECT_EQ(wire->TakeLines(), expected);
  EXPECT_TRUE(PartLocked());
}

TEST_F(ProgramTest, DefaultsFillItemsTheFileLeavesOut) {
  Open();
  WriteConfig("partition 3000\n");
  ASSERT_EQ(Program(Hex()), 1);
  const std::string output = host.TakeOutput();
  EXPECT_NE(output.find("   range:  32k\n   partition:  3000\n   locking:  no\n   verify:  yes\n"),
            std::string::npos)
      << output;
  const Lines lines = wire->TakeLines();
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 5),
            (Lines{"U", "W MCON 0", "W MCON 28", "W RPCTL 0", "W MCON 38"}));
  EXPECT_EQ(CountReads(lines), 21u);
  EXPECT_NE(lines.back(), "Z");
  EXPECT_FALSE(PartLocked());
}

// The failing step ends PROGRAM: its message is the last thing printed and
// nothing after it goes to the part.
TEST_F(ProgramTest, AFailedStepStopsTheSequence) {
  const struct {
    const char* name;
    const char* options;
    const char* config;
    const char* outputEnd;
    const char* lastLine;  // the last line sent
  } cases[] = {
      {"partition not in the list", "", "partition 1800\n",
       "FFFF  \n\n   Unable to set partition in Target Device. Aborting.", "W RPCTL 0"},
      {"range words no combination", "", "range 8k 16k\n",
       "\nSetting Range...   Invalid range arguments - check help."
       "\n   Unable to set range in Target Device. Aborting.",
       "W MCON 0"},
      {"bad key digits", "model=0", "encryption y\nkey xyz\n",
       "\nSetting Password...   Invalid Hex Character encountered."
       "\n   Unable to set password in Target Device. Aborting.",
       "W 28"},
      {"loader reports errors", "loaderror", "",
       "\nLoading...   Errors during Loading.\n   Unable to load the hex file in Target Device. "
       "Aborting.",
       ":00000001FF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.options);
    WriteConfig(c.config);
    EXPECT_EQ(Program(Hex()), 0);
    const std::string output = host.TakeOutput();
    EXPECT_TRUE(output.ends_with(c.outputEnd)) << output;
    const Lines lines = wire->TakeLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.lastLine);
  }
}

TEST_F(ProgramTest, AnImageThatDoesNotVerifyIsNotLocked) {
  Open();
  // The second record overwrites the first, so the first reads back wrong.
  const std::string hex = WriteFile("twice.hex", ":01004000556A\n:010040006659\n:00000001FF\n");
  WriteFile("twice.cfg", "locking yes\n");
  EXPECT_EQ(Program(hex), 0);
  EXPECT_TRUE(
      host.TakeOutput().ends_with("\nLoading...\nVerifying...\n   Target part didn't VERIFY."));
  const Lines lines = wire->TakeLines();
  // A silent run stops at the first difference, once a second read confirmed it.
  EXPECT_EQ(CountReads(lines), 2u);
  EXPECT_NE(lines.back(), "Z");
  EXPECT_FALSE(PartLocked());
}

TEST_F(ProgramTest, TheExampleConfigurationProgramsTheDefaultPart) {
  Open();
  WriteConfig(ReadPath(std::string(ZAV_SOURCE_DIR) + "/examples/hello.cfg"));
  EXPECT_EQ(Program(Hex()), 1);
  EXPECT_TRUE(host.TakeOutput().starts_with("in exist\n\nConfiguration Contents:\n"));
  EXPECT_EQ(CountReads(wire->TakeLines()), 21u);
  EXPECT_EQ(Memory(0x00D5, 5), (Bytes{'H', 'E', 'L', 'L', 'O'}));
}

}  // namespace
}  // namespace zav::testing
