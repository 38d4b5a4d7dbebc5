/*
 * Tests CD and DIR in a temporary folder seeded by the fixture with six files and the directories
 * sub and Mixed, each holding one file. CD output is checked against the real current path. DIR
 * output is either compared whole or split by ParseDir into listed names and the count line. Fake
 * directory finders and changers on the host inject critical errors.
 */
#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "dosutil/dos_utilities.h"
#include "dosutil/dos_utilities_fixture.h"

namespace zav::testing {
namespace {

namespace fs = std::filesystem;

// The names DIR listed (a directory with its "\"), and its count line.
struct DirListing {
  std::vector<std::string> names;
  std::string countLine;
};

// Splits DIR output at its last newline followed by three blanks, which only the count line has,
// since name rows start with two. With no such line, the whole text is read as names and countLine
// stays empty.
DirListing ParseDir(const std::string& output) {
  DirListing listing;
  size_t countAt = output.rfind("\n   ");
  std::istringstream names(output.substr(0, countAt));
  // Reading with >> splits the padded columns at whitespace, so each name comes out without its
  // blanks.
  for (std::string name; names >> name;) listing.names.push_back(name);
  if (countAt != std::string::npos) listing.countLine = output.substr(countAt);
  return listing;
}

class CdDirTest : public DosUtilitiesTest {
 protected:
  void SetUp() override {
    DosUtilitiesTest::SetUp();
    // The hidden file exists only so DIR can be shown never to list it: the nine names listed are
    // five files, sub, Mixed and the two dot entries.
    for (const char* name : {"a.hex", "b.txt", "c", "prog.hex", "prog.lst", ".hidden"}) {
      Write(name, "x");
    }
    fs::create_directory("sub");
    Write("sub/inner.txt", "x");
    fs::create_directory("Mixed");
    Write("Mixed/Data.Bin", "x");
  }
};

TEST_F(CdDirTest, CdShowsTheCurrentDirectoryWithoutANewline) {
  EXPECT_EQ(Run(CdCommand, "cd"), 1);
  EXPECT_EQ(host.TakeOutput(), "  " + fs::current_path().string());
}

TEST_F(CdDirTest, CdChangesDirectoryOrSaysThePathWasNotFound) {
  const std::string top = fs::current_path().string();
  EXPECT_EQ(Run(CdCommand, "cd mixed"), 1);
  EXPECT_EQ(host.TakeOutput(), "  " + top + "/Mixed");
  // A drive prefix and backslashes are accepted; from Mixed, ..\sub leads to the top folder's sub.
  EXPECT_EQ(Run(CdCommand, "cd c:..\\sub"), 1);
  EXPECT_EQ(host.TakeOutput(), "  " + top + "/sub");
  EXPECT_EQ(Run(CdCommand, "cd nowhere"), 1);
  // A failed change keeps the current directory, still prints it after the message and returns 1.
  EXPECT_EQ(host.TakeOutput(), "  Path not found.\n  " + top + "/sub");
  EXPECT_EQ(zav.shell.criticalError, 0);
}

TEST_F(CdDirTest, CdReportsACriticalErrorAndClearsIt) {
  host.directoryChanger = [](const std::string&) { return FileOpenStatus{EIO, true}; };
  EXPECT_EQ(Run(CdCommand, "cd a:\\"), 0);
  EXPECT_EQ(host.TakeOutput(), "  Unable to change directory.\n");
  EXPECT_EQ(zav.shell.criticalError, 0);
}

TEST_F(CdDirTest, DirListsFiveColumnsOf15ThenTheCount) {
  EXPECT_EQ(Run(DirCommand, "dir"), 1);
  EXPECT_EQ(host.TakeOutput(),
            "  .\\             ..\\            a.hex          b.txt          c              "
            "\n  Mixed\\         prog.hex       prog.lst       sub\\           "
            "\n   9 File(s)\n");
}

TEST_F(CdDirTest, DirKeepsABlankAfterNamesAsLongAsAColumnOrLonger) {
  fs::create_directory("long");
  for (const char* name : {"long/abcdefghijklmno", "long/abcdefghijklmnopq.hex", "long/z"}) {
    Write(name, "x");
  }
  EXPECT_EQ(Run(DirCommand, "dir long"), 1);
  // The 15-letter name fills its column exactly and the 21-character name overruns it, yet each is
  // still followed by one blank before the next name.
  EXPECT_EQ(
      host.TakeOutput(),
      "  .\\             ..\\            abcdefghijklmno abcdefghijklmnopq.hex z              "
      "\n   5 File(s)\n");
}

TEST_F(CdDirTest, DirFindsPatternsDirectoriesAndNamesWithEveryExtension) {
  struct DirCase {
    const char* line;
    std::vector<std::string> names;
  };
  // Each case's count line must match the number of names it lists, so a case with no matches
  // still expects a count line of 0 File(s).
  const DirCase cases[] = {
      {"dir *.hex", {"a.hex", "prog.hex"}},
      {"dir ?.*", {".\\", "..\\", "a.hex", "b.txt", "c"}},
      {"dir *", {".\\", "..\\", "c", "Mixed\\", "sub\\"}},
      {"dir sub", {".\\", "..\\", "inner.txt"}},
      {"dir mixed", {".\\", "..\\", "Data.Bin"}},
      {"dir sub\\", {".\\", "..\\", "inner.txt"}},
      {"dir sub\\*.txt", {"inner.txt"}},
      {"dir c", {"c"}},
      {"dir prog", {"prog.hex", "prog.lst"}},  // no "prog": every extension of it
      {"dir .*", {}},                          // hidden names are never found
      {"dir nothing.*", {}},
      {"dir nowhere\\*.*", {}},
  };
  for (const DirCase& c : cases) {
    EXPECT_EQ(Run(DirCommand, c.line), 1) << c.line;
    DirListing listing = ParseDir(host.TakeOutput());
    EXPECT_EQ(listing.names, c.names) << c.line;
    EXPECT_EQ(listing.countLine, "\n   " + std::to_string(c.names.size()) + " File(s)\n") << c.line;
  }
}

TEST_F(CdDirTest, DirReportsCriticalErrorsOnTheFirstAndALaterSearch) {
  host.directoryFinder = [](const std::string&) {
    return DirectoryListing{{}, FileOpenStatus{EIO, true}};
  };
  // A failing first search lists nothing, returns 0 and leaves the critical-error flag cleared.
  EXPECT_EQ(Run(DirCommand, "dir"), 0);
  EXPECT_EQ(host.TakeOutput(), "  Unable to read directory.\n");
  EXPECT_EQ(zav.shell.criticalError, 0);

  host.directoryFinder = [](const std::string&) {
    return DirectoryListing{{{"one", false}, {"two", true}}, FileOpenStatus{EIO, true}};
  };
  // Entries found before a later search fails are still printed, followed by the error line.
  EXPECT_EQ(Run(DirCommand, "dir *.*"), 0);
  EXPECT_EQ(host.TakeOutput(),
            "  " + Column("one") + Column("two\\") + "\n  Error while reading directory.\n");
  EXPECT_EQ(zav.shell.criticalError, 0);

  // A name that is no pattern is looked up with one find-first: what went
  // wrong after its first entry belongs to no search DIR made, and the
  // directory's own listing follows.
  host.directoryFinder = [](const std::string& pattern) {
    if (pattern == "sub") return DirectoryListing{{{"sub", true}}, FileOpenStatus{EIO, true}};
    return DirectoryListing{{{"inner.txt", false}}, FileOpenStatus{}};
  };
  EXPECT_EQ(Run(DirCommand, "dir sub"), 1);
  EXPECT_EQ(host.TakeOutput(), "  " + Column("inner.txt") + "\n   1 File(s)\n");
  EXPECT_EQ(zav.shell.criticalError, 0);
}

TEST_F(CdDirTest, DirPausesOnCtrlSUntilAKeyAndIgnoresCtrlC) {
  const uint64_t start = host.NowMicros();
  // Ctrl-S pauses until the key scheduled five seconds later on the fake clock; that key is
  // consumed and the listing still completes.
  host.QueueKeys("\x13");
  host.ScheduleKey(start + 5'000'000, 'x');
  EXPECT_EQ(Run(DirCommand, "dir"), 1);
  EXPECT_GE(host.NowMicros(), start + 5'000'000);  // it waited for the key
  EXPECT_FALSE(host.KeyAvailable());               // which it took
  EXPECT_EQ(ParseDir(host.TakeOutput()).names.size(), 9u);

  host.QueueKeys("\x03");
  EXPECT_EQ(Run(DirCommand, "dir"), 1);
  EXPECT_EQ(ParseDir(host.TakeOutput()).names.size(), 9u);
  EXPECT_EQ(host.PeekKey(), 0x03);  // left for whoever reads keys next
}

}  // namespace
}  // namespace zav::testing
