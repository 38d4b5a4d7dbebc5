#include "platform/directory_access.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/child_program.h"
#include "support/temp_folder.h"

namespace zav {
namespace {

namespace fs = std::filesystem;

// Each test runs inside a fresh folder of its own, so paths are given
// relative to it, as the program works relative to its current directory.
class DirectoryAccessTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  const fs::path& root = folder.Root();
  testing::WorkingFolder inside{root};

  static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }
  static std::vector<std::string> Names(const DirectoryListing& listing) {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : listing.entries) {
      names.push_back(entry.name + (entry.isDirectory ? "\\" : ""));
    }
    return names;
  }
};

TEST(DosPathTest, BackslashesSeparateAndADriveLetterNamesTheOneFileSystem) {
  const std::pair<const char*, const char*> cases[] = {
      {"sub\\inner", "sub/inner"}, {"c:\\tmp", "/tmp"}, {"a:", "."},    {"c:sub", "sub"},
      {"..\\..", "../.."},         {":x", ":x"},        {"1:x", "1:x"}, {"/usr/lib", "/usr/lib"},
  };
  for (const auto& [dos, host] : cases) EXPECT_EQ(DosPathToHost(dos), host) << dos;
}

TEST_F(DirectoryAccessTest, FindsVisibleEntriesInNameOrderWithTheDotEntriesFirst) {
  Touch("b.txt");
  Touch("a.hex");
  Touch(".hidden");
  fs::create_directory("Sub");
  Touch("Sub/inner.TXT");
  EXPECT_EQ(Names(FindDirectoryEntries("*.*")),
            (std::vector<std::string>{".\\", "..\\", "a.hex", "b.txt", "Sub\\"}));
  // A directory part, typed in another case and with DOS separators.
  EXPECT_EQ(Names(FindDirectoryEntries("sub\\*.txt")), (std::vector<std::string>{"inner.TXT"}));
  EXPECT_EQ(Names(FindDirectoryEntries(".*")), (std::vector<std::string>{}));
  EXPECT_EQ(FindDirectoryEntries("*.*").status.error, 0);
}

TEST_F(DirectoryAccessTest, TheRootHasNoDotEntries) {
  for (const DirectoryEntry& entry : FindDirectoryEntries("c:\\*.*").entries) {
    EXPECT_NE(entry.name, ".");
    EXPECT_NE(entry.name, "..");
  }
}

TEST_F(DirectoryAccessTest, AMissingDirectoryIsAnOrdinaryFailure) {
  DirectoryListing listing = FindDirectoryEntries("nowhere\\*.*");
  EXPECT_TRUE(listing.entries.empty());
  EXPECT_EQ(listing.status.error, ENOENT);
  EXPECT_FALSE(listing.status.critical);
}

TEST_F(DirectoryAccessTest, ChangesDirectoryIgnoringCaseAndShowsTheFullPath) {
  fs::create_directories("Outer/Inner");
  EXPECT_EQ(ChangeDirectoryTo("outer\\inner").error, 0);
  EXPECT_EQ(CurrentDirectoryPath(), fs::current_path().string());
  EXPECT_EQ(fs::current_path().filename(), "Inner");
  EXPECT_EQ(ChangeDirectoryTo("c:..").error, 0);
  EXPECT_EQ(fs::current_path().filename(), "Outer");
  FileOpenStatus missing = ChangeDirectoryTo("nowhere");
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_FALSE(missing.critical);
  EXPECT_EQ(fs::current_path().filename(), "Outer");
}

TEST(ChildProgramTest, ReportsTheExitStatusOrWhyTheProgramCouldNotRun) {
  ChildResult ok = SpawnAndWait("true");
  EXPECT_TRUE(ok.started);
  EXPECT_EQ(ok.exitStatus, 0);
  ChildResult failed = SpawnAndWait("false");
  EXPECT_TRUE(failed.started);
  EXPECT_EQ(failed.exitStatus, 1);
  ChildResult missing = SpawnAndWait("/nonexistent/zav-shell");
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.error, ENOENT);
}

// The signals a child raised at this process while it ran, had they come through.
volatile sig_atomic_t quitsReceived = 0;

TEST_F(DirectoryAccessTest, InterruptAndQuitFromTheTerminalAreTheChildsAlone) {
  // A child that cannot take the terminal for itself leaves this process in
  // the group that ctrl-C and ctrl-\ signal; here the child sends them itself.
  std::ofstream("signals") << "#!/bin/sh\nkill -INT $PPID\nkill -QUIT $PPID\nexit 0\n";
  fs::permissions("signals", fs::perms::owner_all);
  struct sigaction count {
  }, previous{};
  count.sa_handler = [](int) { quitsReceived = quitsReceived + 1; };
  sigemptyset(&count.sa_mask);
  ::sigaction(SIGQUIT, &count, &previous);
  quitsReceived = 0;
  ChildResult result = SpawnAndWait((root / "signals").string());
  struct sigaction after {};
  ::sigaction(SIGQUIT, &previous, &after);
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(quitsReceived, 0);
  EXPECT_EQ(after.sa_handler, count.sa_handler);  // put back afterwards
}

}  // namespace
}  // namespace zav
