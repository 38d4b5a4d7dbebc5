// Terminal mode as a user sees it: the built zav in an 80x25 tmux pane,
// against the simulated part, against zav-sim on a pty, and against a pty
// whose other end the test holds (so that every byte on the line is known).
// The pane's shell records `stty -a` before and after zav, so every way out
// is checked for leaving the terminal as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "e2e/tmux_session.h"
#include "e2e/zav_process.h"
#include "support/temp_folder.h"

namespace zav {
namespace {

using testing::TempFolder;
using testing::TmuxSession;
using testing::ZavSimProcess;

constexpr char kBannerLine[] = "              -- Dumb Terminal - Press ESC for commands --";
constexpr char kStatusColours[] = "\x1b[96m\x1b[44m";  // light cyan on blue
constexpr char kEnded[] = "ZAV-ENDED";
constexpr int kStatusRow = 24;

// The status line's 80 cells as capture-pane shows them.
std::string StatusRow(const char* capture) {
  char text[96];
  std::snprintf(text, sizeof text,
                "    Com:1    Speed:    9600    Dtr:ON     Capture:%s    Free Memory: 640K",
                capture);
  std::string row(text);
  row.resize(80, ' ');
  return kStatusColours + row;
}

std::string Line(const std::string& screen, int index) {
  std::istringstream lines(screen);
  std::string line;
  for (int i = 0; i <= index; ++i) {
    if (!std::getline(lines, line)) return "";
  }
  return line;
}

// Files written in zav's folder before it starts: name and content.
using StartFiles = std::map<std::string, std::string>;

// zav in a tmux pane, its COM1 mapped to `port`, started with `arguments`
// once `files` are in its folder.
class ZavInTmux {
 public:
  explicit ZavInTmux(const std::string& port, const std::string& arguments = "",
                     const StartFiles& files = {})
      : pane_(StartCommand(folder_, port, arguments, files)) {}

  TmuxSession& Pane() { return pane_; }
  TempFolder& Folder() { return folder_; }

  // Types a line at the terminal-mode prompt, once the prompt shows.
  bool PromptCommand(const std::string& line) {
    pane_.Keys({"Escape"});
    if (!pane_.AwaitCursorAfter("dt> ")) return false;
    pane_.Type(line);
    pane_.Keys({"Enter"});
    return true;
  }

  // COM 1 and TERM at the command prompt, until the terminal shows.
  bool EnterTerminalMode() {
    if (!pane_.AwaitCursorAfter("zav> ")) return false;
    pane_.Type("com 1");
    pane_.Keys({"Enter"});
    pane_.Type("term");
    pane_.Keys({"Enter"});
    return pane_.AwaitText(kBannerLine);
  }

  // After zav ended: its exit status, and the terminal as zav found it.
  void ExpectEndedCleanly() {
    ASSERT_TRUE(pane_.AwaitText(kEnded)) << pane_.Screen();
    EXPECT_EQ(folder_.Read("status.txt"), "1\n");
    const std::string before = folder_.Read("before.txt");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(folder_.Read("after.txt"), before);
    EXPECT_EQ(pane_.Format("#{alternate_on} #{cursor_flag}"), "0 1");
  }

 private:
  static std::string StartCommand(const TempFolder& folder, const std::string& port,
                                  const std::string& arguments, const StartFiles& files) {
    for (const auto& [name, content] : files) folder.Write(name, content);
    return "cd " + folder.Root().string() + " && stty -a > before.txt; ZAV_COM1=" + port + " " +
           ZAV_BINARY + " " + arguments + "; echo $? > status.txt; stty -a > after.txt; echo " +
           kEnded + "; exec cat";
  }

  TempFolder folder_;
  TmuxSession pane_;
};

void RunTerminalSession(const std::string& port) {
  ZavInTmux zav(port);
  TmuxSession& pane = zav.Pane();
  ASSERT_TRUE(pane.Started());
  ASSERT_TRUE(zav.EnterTerminalMode()) << pane.Screen();
  EXPECT_EQ(Line(pane.Screen(), 1), kBannerLine);
  EXPECT_TRUE(pane.AwaitColouredRow(kStatusRow, StatusRow("OFF"))) << pane.ColouredRow(kStatusRow);

  // Typed text goes to the part, unechoed here: what shows is its echo.
  pane.Type("zz");
  pane.Keys({"Enter"});
  ASSERT_TRUE(pane.AwaitTextAfter("zz", ">")) << pane.Screen();

  // The prompt in light cyan; a command run from it.
  pane.Keys({"Escape"});
  ASSERT_TRUE(pane.AwaitCursorAfter("dt> ")) << pane.Screen();
  const int promptRow = std::stoi(pane.Format("#{cursor_y}"));
  // Light cyan, on the black the row may or may not restate.
  EXPECT_TRUE(
      std::regex_search(pane.ColouredRow(promptRow), std::regex("^\x1b\\[96m(\x1b\\[40m)?dt> ")))
      << pane.ColouredRow(promptRow);
  pane.Type("status");
  pane.Keys({"Enter"});
  ASSERT_TRUE(pane.AwaitTextAfter("dt> status", "Microprocessor: QZ830")) << pane.Screen();

  // CLS blanks the window and leaves the status line.
  ASSERT_TRUE(zav.PromptCommand("cls"));
  ASSERT_TRUE(pane.Await([&] {
    const std::string screen = pane.Screen();
    return screen.find_first_not_of('\n') == screen.find(Line(screen, kStatusRow));
  })) << pane.Screen();
  EXPECT_EQ(pane.ColouredRow(kStatusRow), StatusRow("OFF"));

  ASSERT_TRUE(zav.PromptCommand("debug"));
  ASSERT_TRUE(pane.AwaitText("<DEBUG ON>")) << pane.Screen();
  pane.Keys({"Enter"});
  ASSERT_TRUE(pane.AwaitTextAfter("<DEBUG ON>", "<0D>")) << pane.Screen();
  ASSERT_TRUE(zav.PromptCommand("debug"));
  ASSERT_TRUE(pane.AwaitText("<DEBUG OFF>")) << pane.Screen();

  // The break wakes the loader: the carriage return after it brings the sign-on.
  pane.Keys({"End"});
  ASSERT_TRUE(pane.AwaitText(" <BREAK>")) << pane.Screen();
  pane.Keys({"Enter"});
  ASSERT_TRUE(pane.AwaitTextAfter(" <BREAK>", "LOADER VER")) << pane.Screen();

  ASSERT_TRUE(zav.PromptCommand("zav"));
  ASSERT_TRUE(pane.AwaitFormat("#{alternate_on} #{cursor_flag}", "0 1"));
  ASSERT_TRUE(pane.AwaitCursorAfter("zav> ")) << pane.Screen();
  EXPECT_EQ(Line(pane.Screen(), 1), "zav>");  // below the first row of a cleared screen

  pane.Type("exit");
  pane.Keys({"Enter"});
  zav.ExpectEndedCleanly();
}

class TerminalModeInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminalModeInTmux, SessionWithTheSimulatedPart) {
  RunTerminalSession("sim");
}

TEST_F(TerminalModeInTmux, SessionWithZavSimOnAPty) {
  ZavSimProcess part;
  ASSERT_FALSE(part.SlavePath().empty());
  RunTerminalSession(part.SlavePath());
}

TEST_F(TerminalModeInTmux, CtrlBreakInAScriptsTerminalModeExitsAndRestoresTheTerminal) {
  ZavInTmux zav("sim", "start.zav", {{"start.zav", "com 1\nterm\n"}});
  TmuxSession& pane = zav.Pane();
  ASSERT_TRUE(pane.AwaitText(kBannerLine)) << pane.Screen();
  ASSERT_TRUE(pane.AwaitColouredRow(kStatusRow, StatusRow("OFF")));
  pane.Keys({"C-\\"});
  zav.ExpectEndedCleanly();
}

// A terminal made too small says so at once, and shows all of terminal mode
// again, status line included, once it is large enough: the rows it lost
// while small are painted again although its size is the same as before.
TEST_F(TerminalModeInTmux, AResizedTerminalIsPaintedAgain) {
  ZavInTmux zav("sim");
  TmuxSession& pane = zav.Pane();
  ASSERT_TRUE(zav.EnterTerminalMode()) << pane.Screen();
  ASSERT_TRUE(pane.AwaitColouredRow(kStatusRow, StatusRow("OFF")));
  pane.Resize(60, 20);
  ASSERT_TRUE(pane.AwaitText("This one has 60x20.")) << pane.Screen();
  pane.Resize(80, 25);
  EXPECT_TRUE(pane.AwaitColouredRow(kStatusRow, StatusRow("OFF"))) << pane.ColouredRow(kStatusRow);
  EXPECT_EQ(Line(pane.Screen(), 1), kBannerLine);
  ASSERT_TRUE(zav.PromptCommand("zav"));
  ASSERT_TRUE(pane.AwaitCursorAfter("zav> ")) << pane.Screen();
  pane.Type("exit");
  pane.Keys({"Enter"});
  zav.ExpectEndedCleanly();
}

// The other end of a pty, held by the test: what zav sends is read here and
// what the part would send is written here.
class LinePeer {
 public:
  LinePeer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    path_ = ptsname(master_);
    // Held open so the line stays up while zav opens and closes it.
    slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~LinePeer() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool Ready() const { return slave_ >= 0; }
  const std::string& Path() const { return path_; }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything zav has sent so far.
  std::string Received() {
    char buffer[4096];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) {
      received_.append(buffer, static_cast<size_t>(n));
    }
    return received_;
  }
  void Forget() {
    Received();
    received_.clear();
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::string received_;
};

TEST_F(TerminalModeInTmux, CaptureSavesExactlyTheReceivedBytesAndSendSendsEveryLineEnd) {
  LinePeer line;
  ASSERT_TRUE(line.Ready());
  ZavInTmux zav(line.Path());
  TmuxSession& pane = zav.Pane();
  ASSERT_TRUE(zav.EnterTerminalMode()) << pane.Screen();

  ASSERT_TRUE(zav.PromptCommand("capture on"));
  ASSERT_TRUE(pane.AwaitColouredRow(kStatusRow, StatusRow("ON ")));
  // Every 7-bit value, line ends, and bytes that arrive with the eighth bit
  // set (kept as their low seven) or as zero (never delivered).
  std::string sent = "first line\r\n";
  for (int byte = 1; byte < 0x80; ++byte) sent += static_cast<char>(byte);
  constexpr char kTail[] = "\r\nhigh \xC1\xE2, zero \0 and \x80.\r\nEND-OF-DATA\r\n";
  sent += std::string(kTail, sizeof kTail - 1);
  std::string expected;
  for (char byte : sent) {
    if ((byte & 0x7F) != 0) expected += static_cast<char>(byte & 0x7F);
  }
  line.Send(sent);
  ASSERT_TRUE(pane.AwaitText("END-OF-DATA")) << pane.Screen();
  ASSERT_TRUE(zav.PromptCommand("capture off"));
  ASSERT_TRUE(pane.AwaitCursorAfter("   Filename: ")) << pane.Screen();
  const std::string saved = zav.Folder().PathOf("saved.cap");
  pane.Type(saved);
  pane.Keys({"Enter"});
  ASSERT_TRUE(pane.AwaitColouredRow(kStatusRow, StatusRow("OFF")));
  EXPECT_EQ(zav.Folder().Read("saved.cap"), expected);

  line.Forget();
  const std::string file = zav.Folder().Write("lines.txt", "ab\r\ncd\r\nlast");
  ASSERT_TRUE(zav.PromptCommand("send " + file));
  ASSERT_TRUE(pane.AwaitText("Press SPACE to Suspend/Resume SEND")) << pane.Screen();
  const std::string lineEnds = "ab\r\r\ncd\r\r\nlast";
  ASSERT_TRUE(pane.Await([&] { return line.Received().size() >= lineEnds.size(); }));
  // Nothing more goes out: the ESC of the next prompt stays in zav.
  ASSERT_TRUE(zav.PromptCommand("zav"));
  ASSERT_TRUE(pane.AwaitCursorAfter("zav> ")) << pane.Screen();
  EXPECT_EQ(line.Received(), lineEnds);
  pane.Type("exit");
  pane.Keys({"Enter"});
  zav.ExpectEndedCleanly();
}

}  // namespace
}  // namespace zav
