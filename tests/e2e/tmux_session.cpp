/*
 * Runs programs under a private, detached tmux server and reads back what their terminal shows.
 * Command puts the session's socket name and an empty configuration file in front of every tmux
 * argument list, and RunProgram forks and runs tmux, returning its standard output. The
 * constructor starts the server with a new 80x25 session, and the destructor ends it with
 * kill-server. Each Await method repeats one query through PollUntil, which has a 30-second
 * deadline and sleeps 20 ms between tries.
 */
#include "e2e/tmux_session.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <sstream>

#include "e2e/zav_process.h"

namespace zav::testing {

namespace {

// Generous: the machine may be shared and busy.
constexpr int64_t kDeadlineMillis = 30000;
// How often the screen is looked at while waiting.
constexpr useconds_t kPollMicros = 20000;

// Atomic, so sessions made on different threads get different numbers; together with the pid in
// the socket name, parallel test processes never share a server.
std::atomic<int> sessionCount{0};

// Tests `ready` before the deadline, so a condition that already holds returns true without
// sleeping. Once the deadline has passed it returns false without a further test.
bool PollUntil(const std::function<bool()>& ready) {
  const int64_t end = NowMillis() + kDeadlineMillis;
  for (;;) {
    if (ready()) return true;
    if (NowMillis() > end) return false;
    usleep(kPollMicros);
  }
}

std::string StripTrailingNewline(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

// Only standard output is captured; standard error goes to the caller's. A failed exec ends the
// child with 127, and a failed fork gives "" with status -1.
std::string RunProgram(const std::vector<std::string>& arguments, int& status) {
  status = -1;
  int out[2];
  if (pipe(out) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string output;
  char buffer[4096];
  // Reads to end of file before waitpid, so a child with a lot of output never blocks on a full
  // pipe.
  for (ssize_t n; pid > 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int waitStatus = 0;
  // A child ended by a signal leaves status at -1.
  if (pid > 0 && waitpid(pid, &waitStatus, 0) == pid && WIFEXITED(waitStatus)) {
    status = WEXITSTATUS(waitStatus);
  }
  return output;
}

bool TmuxAvailable() {
  int status = -1;
  RunProgram({"tmux", "-V"}, status);
  return status == 0;
}

TmuxSession::TmuxSession(const std::string& shellCommand) {
  socket_ = "zav-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessionCount);
  int status = -1;
  RunProgram(Command({"new-session", "-d", "-x", "80", "-y", "25", shellCommand}), status);
  started_ = status == 0;
}

TmuxSession::~TmuxSession() {
  int status = -1;
  RunProgram(Command({"kill-server"}), status);
}

// For example, {"send-keys","Enter"} becomes
// {"tmux","-L",socket_,"-f","/dev/null","send-keys","Enter"}.
std::vector<std::string> TmuxSession::Command(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
  return arguments;
}

void TmuxSession::Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  int status = -1;
  RunProgram(Command(arguments), status);
}

// With -l, tmux sends the text literally, so Type("Enter") types five letters where
// Keys({"Enter"}) presses the key.
void TmuxSession::Type(const std::string& text) {
  int status = -1;
  RunProgram(Command({"send-keys", "-l", text}), status);
}

void TmuxSession::Resize(int columns, int rows) {
  int status = -1;
  RunProgram(Command({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)}),
             status);
}

std::string TmuxSession::Screen() {
  int status = -1;
  return RunProgram(Command({"capture-pane", "-p"}), status);
}

std::string TmuxSession::ColouredRow(int row) {
  int status = -1;
  const std::string line = std::to_string(row);
  // -e keeps colour escapes, -N keeps trailing blanks, and -S and -E set to the same number limit
  // the capture to that single row.
  return StripTrailingNewline(
      RunProgram(Command({"capture-pane", "-p", "-e", "-N", "-S", line, "-E", line}), status));
}

std::string TmuxSession::Format(const std::string& format) {
  int status = -1;
  return StripTrailingNewline(RunProgram(Command({"display-message", "-p", format}), status));
}

bool TmuxSession::AwaitText(const std::string& text) {
  return PollUntil([&] { return Screen().find(text) != std::string::npos; });
}

bool TmuxSession::AwaitTextAfter(const std::string& marker, const std::string& text) {
  return PollUntil([&] {
    const std::string screen = Screen();
    // Only text that comes after the end of the last marker counts. An earlier screen that already
    // showed the text before the marker does not satisfy the wait.
    const size_t at = screen.rfind(marker);
    return at != std::string::npos && screen.find(text, at + marker.size()) != std::string::npos;
  });
}

bool TmuxSession::CursorRow(std::string& row, int& column) {
  // The format yields "column row", for example "5 3". The second number picks the screen line.
  std::istringstream position(Format("#{cursor_x} #{cursor_y}"));
  int line = -1;
  if (!(position >> column >> line) || line < 0) return false;
  int status = -1;
  // Blanks kept: a prompt ends in one.
  std::istringstream screen(RunProgram(Command({"capture-pane", "-p", "-N"}), status));
  // Stops with `row` holding line `line`. If the capture has fewer lines, `row` is left empty.
  for (int i = 0; i <= line; ++i) {
    if (!std::getline(screen, row)) row.clear();
  }
  return true;
}

bool TmuxSession::AwaitCursorAfter(const std::string& prefix) {
  return PollUntil([&] {
    std::string row;
    int column = -1;
    // For example, with prefix "> " the cursor must be at column 2 of a row that begins with "> ".
    return CursorRow(row, column) && column == static_cast<int>(prefix.size()) &&
           row.substr(0, static_cast<size_t>(column)) == prefix;
  });
}

bool TmuxSession::AwaitFormat(const std::string& format, const std::string& value) {
  return PollUntil([&] { return Format(format) == value; });
}

bool TmuxSession::AwaitColouredRow(int row, const std::string& expected) {
  return PollUntil([&] { return ColouredRow(row) == expected; });
}

bool TmuxSession::Await(const std::function<bool()>& ready) {
  return PollUntil(ready);
}

}  // namespace zav::testing
