/*
 * Tests the file layer: names are matched against the disk without regard to case, opens report
 * failures as ordinary or critical errno values, and text lines come back with carriage returns
 * dropped, ctrl-Z ending the file and over-long lines split into pieces. Each test runs with a
 * fresh temporary folder as its working directory, so the relative paths below land inside it.
 */
#include "platform/file_access.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace zav {
namespace {

namespace fs = std::filesystem;

// Each test runs inside a fresh folder of its own, so paths are given
// relative to it, as the program works relative to its current directory.
class FileAccessTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  const fs::path& root = folder.Root();
  // Members are built in declaration order, so this is built only after the folder exists and root
  // refers to it.
  testing::WorkingFolder inside{root};

  static void Write(const fs::path& path, const std::string& content) {
    // A bare name such as "Prog.HEX" has an empty parent path, so "." is used instead of an empty
    // path.
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string ReadAll(std::FILE* file) {
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
  }
};

TEST_F(FileAccessTest, NamesResolveWithoutRegardToCase) {
  Write("Prog.HEX", "a");
  Write("Sub/Deeper/Code.Hex", "b");
  Write("exact.txt", "c");
  struct Case {
    std::string asked;
    std::string resolved;
  };
  // Only the case of each existing component changes: "." and ".." stay as typed, a missing file
  // keeps its spelling inside a matched folder, and an unknown folder leaves the rest of the path
  // untouched.
  const Case cases[] = {
      {"prog.hex", "Prog.HEX"},
      {"PROG.HEX", "Prog.HEX"},
      {"Prog.HEX", "Prog.HEX"},
      {"sub/deeper/code.hex", "Sub/Deeper/Code.Hex"},
      {"./SUB/./deeper/../Deeper/CODE.HEX", "./Sub/./Deeper/../Deeper/Code.Hex"},
      {root.string() + "/sub/deeper/code.hex", root.string() + "/Sub/Deeper/Code.Hex"},
      {"exact.txt", "exact.txt"},
      {"missing.hex", "missing.hex"},      // a new file keeps its name
      {"sub/new.hex", "Sub/new.hex"},      // created in the matched folder
      {"nodir/new.hex", "nodir/new.hex"},  // an unknown folder stays as given
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePathIgnoringCase(c.asked), c.resolved) << c.asked;
  }
}

TEST_F(FileAccessTest, OpenFindsTheFileAndCreatesInTheMatchedFolder) {
  Write("Prog.HEX", ":00000001FF\n");
  Write("Out/keep", "");
  FileOpenStatus status;
  std::FILE* in = OpenFileResolved("prog.hex", "rt", status);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(ReadAll(in), ":00000001FF\n");
  std::fclose(in);

  // "out" must resolve to the existing "Out", so the file lands there and no second folder is
  // made.
  std::FILE* out = OpenFileResolved("out/dump.hex", "w+t", status);
  ASSERT_NE(out, nullptr);
  std::fputs("x", out);
  std::fclose(out);
  EXPECT_TRUE(fs::exists("Out/dump.hex"));
  EXPECT_FALSE(fs::exists("out"));

  // Files do not leak into a child program.
  std::FILE* log = OpenFileResolved("run.log", "w+t", status);
  ASSERT_NE(log, nullptr);
  // FD_CLOEXEC set on the descriptor means a spawned child does not inherit it.
  EXPECT_NE(::fcntl(::fileno(log), F_GETFD) & FD_CLOEXEC, 0);
  std::fclose(log);
}

TEST_F(FileAccessTest, FailuresTellOrdinaryFromCritical) {
  FileOpenStatus status;
  EXPECT_EQ(OpenFileResolved("nothing.hex", "r", status), nullptr);
  EXPECT_EQ(status.error, ENOENT);
  EXPECT_FALSE(status.critical);

  // A folder is not a file to read.
  fs::create_directory("Folder");
  EXPECT_EQ(OpenFileResolved("folder", "r", status), nullptr);
  EXPECT_EQ(status.error, EISDIR);
  EXPECT_FALSE(status.critical);

  // Device-level failures count as critical; errors about a name or its permissions count as
  // ordinary.
  for (int device : {EIO, ENXIO, ENODEV, ENOSPC, EROFS}) EXPECT_TRUE(IsCriticalErrno(device));
  for (int ordinary : {ENOENT, EACCES, EISDIR, ENOTDIR, EEXIST}) {
    EXPECT_FALSE(IsCriticalErrno(ordinary));
  }
}

TEST_F(FileAccessTest, TextLinesDropCarriageReturnsAndEndAtCtrlZ) {
  // Traced: "one\r\n" gives "one\n", both carriage returns of "two\r\r\n" go, the lone one inside
  // "thr\ree" goes too, and "last" ends at ctrl-Z with no newline, so "after" and "more" are never
  // read.
  Write("t.txt",
        "one\r\ntwo\r\r\nthr\ree\nlast\x1a"
        "after\nmore\n");
  FileOpenStatus status;
  std::FILE* file = OpenFileResolved("t.txt", "rt", status);
  ASSERT_NE(file, nullptr);
  char line[190];
  std::vector<std::string> lines;
  while (ReadTextLine(file, line, sizeof line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n", "three\n", "last"}));
  // The end stays the end.
  EXPECT_FALSE(ReadTextLine(file, line, sizeof line));
  std::fclose(file);

  // Also on a stream that cannot seek.
  std::FILE* pipe = ::popen("printf 'a\\n\\032b\\nc\\n'", "r");
  ASSERT_NE(pipe, nullptr);
  lines.clear();
  while (ReadTextLine(pipe, line, sizeof line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a\n"}));
  ::pclose(pipe);
}

TEST_F(FileAccessTest, LongTextLinesComeInPieces) {
  std::string longLine(200, 'x');
  // With a 190-byte buffer a piece holds 189 characters plus the terminator, so index 188 is its
  // last.
  longLine[188] = 'y';  // the last character of the first piece
  Write("long.txt", longLine + "\r\nz");
  FileOpenStatus status;
  std::FILE* file = OpenFileResolved("long.txt", "r", status);
  ASSERT_NE(file, nullptr);
  char line[190];
  ASSERT_TRUE(ReadTextLine(file, line, sizeof line));
  EXPECT_EQ(std::string(line), longLine.substr(0, 189));
  ASSERT_TRUE(ReadTextLine(file, line, sizeof line));
  // What is left is 200 - 189 = 11 characters, and the "\r\n" after them becomes "\n".
  EXPECT_EQ(std::string(line), std::string(11, 'x') + "\n");
  ASSERT_TRUE(ReadTextLine(file, line, sizeof line));
  EXPECT_EQ(std::string(line), "z");
  EXPECT_FALSE(ReadTextLine(file, line, sizeof line));
  // A zero-sized buffer reads nothing and reports false.
  EXPECT_FALSE(ReadTextLine(file, line, 0));
  std::fclose(file);
}

}  // namespace
}  // namespace zav
