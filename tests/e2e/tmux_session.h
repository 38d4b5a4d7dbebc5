// A program on an 80x25 terminal of its own, as a user sees it: a detached
// tmux server (its own socket, no user configuration) runs one pane; keys go
// in with send-keys and the screen comes back with capture-pane.
//
// Every wait polls the screen until what is awaited shows or a deadline
// passes, so a slow machine only makes a test slower, never wrong.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zav::testing {

// Whether tmux can be run here.
bool TmuxAvailable();

class TmuxSession {
 public:
  // Runs `shellCommand` (through sh) in a fresh 80x25 pane.
  explicit TmuxSession(const std::string& shellCommand);
  ~TmuxSession();  // ends the server and with it the pane's programs
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }

  // Keys by tmux's names ("Enter", "Escape", "End", "C-\\").
  void Keys(const std::vector<std::string>& keys);
  // Text typed character for character.
  void Type(const std::string& text);
  // Makes the pane `columns` x `rows`, as a user dragging the window would.
  void Resize(int columns, int rows);

  // The screen's rows as text, trailing blanks left out.
  std::string Screen();
  // Row `row` (0-based) with its blanks and its colours as escape sequences.
  std::string ColouredRow(int row);
  // A tmux format evaluated for the pane ("#{cursor_x}", "#{alternate_on}").
  std::string Format(const std::string& format);

  // Polls until the screen holds `text`; whether it came within the deadline.
  bool AwaitText(const std::string& text);
  // As AwaitText, for `text` after the last `marker` on the screen.
  bool AwaitTextAfter(const std::string& marker, const std::string& text);
  // Polls until the cursor stands right after `prefix` at the start of its row.
  bool AwaitCursorAfter(const std::string& prefix);
  // Polls until Format(`format`) gives `value`.
  bool AwaitFormat(const std::string& format, const std::string& value);
  // Polls until ColouredRow(`row`) is `expected`.
  bool AwaitColouredRow(int row, const std::string& expected);
  // Polls until `ready` says yes.
  bool Await(const std::function<bool()>& ready);

 private:
  std::vector<std::string> Command(std::vector<std::string> arguments) const;
  // The row under the cursor and the cursor's column; false when unknown.
  bool CursorRow(std::string& row, int& column);

  std::string socket_;
  bool started_ = false;
};

// Runs `arguments` (no shell) and returns its standard output; `status` gets
// the exit status (-1 when it could not run).
std::string RunProgram(const std::vector<std::string>& arguments, int& status);

}  // namespace zav::testing
