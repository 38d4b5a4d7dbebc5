// The settings of the terminal on standard input: saved at start, switched
// between key modes, and always put back.
//
// Principles of operation. When the host starts on a terminal it saves the
// terminal's settings (the original) and derives two modes from them:
//   cbreak  keys arrive one at a time, unechoed, Enter as CR, ctrl-S and
//           ctrl-Q as keys; ctrl-C still raises SIGINT (ctrl-break) and
//           ctrl-Z still suspends the program;
//   raw     as cbreak, and ctrl-C and ctrl-Z are keys too; ctrl-\ raises
//           SIGINT (ctrl-break) instead of ctrl-C.
// The three settings are fixed at start. The mode in force is an index into
// them, so the handlers below read only data that never changes while they may
// run. The original settings come back on every way out: the destructor, exit()
// (atexit), and the fatal signals (SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT,
// SIGSEGV, SIGBUS, SIGFPE, SIGILL), whose handler restores the terminal, puts
// back the disposition found at start and lets the signal take its course.
// Ctrl-Z (SIGTSTP) restores the original settings before the program stops and
// the mode in force after it continues.
//
// Output settings are never changed: "\n" still reaches the screen as CR LF.
// Modes switched on by writing to the terminal (a line editor's bracketed
// paste) are noted with `NoteOutputModes`; wherever the settings are put back,
// their undoing is written too, so no way out leaves the terminal in them.
//
// The screen of cells (terminal_screen.h) tells this module while it is
// shown; every way out above then also leaves it (screen_sequences.h), so the
// user gets the normal screen back with plain colours and the cursor shown.
// A stop by ctrl-Z leaves it for the while and asks for a repaint after.
//
// One instance per process.
#pragma once

#include <cstddef>
#include <string_view>

namespace zav {

enum class KeyMode { kCbreak, kRaw };

// The key that is the ctrl-break in raw mode.
inline constexpr unsigned char kCtrlBackslash = 0x1C;

class TerminalModes {
 public:
  // Takes charge of `fd` when it is a terminal (saves its settings and
  // arranges their restoration); changes nothing yet.
  explicit TerminalModes(int fd);
  // Restores the original settings and the signal dispositions.
  ~TerminalModes();
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  bool IsTerminal() const { return isTerminal_; }
  // Switches to `mode`. False (errno set) when the terminal refused; always
  // true when `fd` is not a terminal.
  bool Apply(KeyMode mode);
  // Switches to `mode` for a while; `Reapply` returns to the mode in force.
  bool Use(KeyMode mode);
  // Applies the mode in force again, after something else (a line editor, a
  // child program) changed the settings.
  bool Reapply();
  // Puts the original settings back, for a child program; `Reapply` returns
  // to the mode in force.
  bool RestoreOriginal();

  // Output modes now in force on terminal `fd`: `undo` switches them off
  // (written on every way out and before a stop), `redo` on again (written
  // when a stopped program continues). Empty texts: none in force. Each text
  // at most kMostModeText bytes; longer ones are not noted.
  static constexpr size_t kMostModeText = 31;
  static void NoteOutputModes(int fd, std::string_view redo, std::string_view undo);
  // The screen of cells is shown on `fd` from now on (-1: no longer shown).
  void SetCellScreen(int fd);
  // True once after the program continued from a stop that left the screen
  // of cells: the terminal must be repainted.
  bool TakeRepaintRequest();

 private:
  bool Set(int setting);

  bool isTerminal_ = false;
  int mode_ = 0;  // the settings `Reapply` applies: 0 original, 1 cbreak, 2 raw
};

}  // namespace zav
