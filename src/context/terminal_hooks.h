// What the lower layers ask of terminal mode.
//
// The console, the main loop, EXIT and DOS sit below terminal mode (or beside
// it) and reach it only through this interface. The terminal layer implements
// it and the wiring installs it in the context. While none is installed,
// terminalMode stays 0: console text goes to standard output, there is no
// capture to save, CLS clears the whole screen and there is no status line.
//
// The terminal layer keeps one promise that every caller relies on:
// terminalMode is 1 only while the terminal window exists. TERM that cannot
// open its window puts terminalMode back to 0 before it returns.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zav {

struct Zav;

class TerminalHooks {
 public:
  virtual ~TerminalHooks() = default;

  // Called by the main loop at its restart point when terminalMode is 1,
  // which happens only after a ctrl-break abandoned terminal mode (its loop,
  // or a command run from its "\ndt> " prompt). Runs TERM afresh: selects and
  // clears the existing window (no second window is opened), draws the
  // status line, shows the banner and loops. Returns once terminalMode is 0
  // (ZAV given at the terminal prompt, or the window could not be had); the
  // main loop then shows its own prompt. CtrlBreak and ProgramExit thrown
  // inside are not caught here: a ctrl-break comes back to the restart point
  // and so into this call again.
  virtual void ResumeTerminalMode(Zav& zav) = 0;

  // Called by ConsoleWrite for every text while terminalMode is 1, and never
  // otherwise. First looks at the keyboard once: a waiting ctrl-S holds the
  // output until the next key, which is consumed; a waiting ctrl-C sends the
  // interrupt character to the target and empties the receive ring; any
  // other waiting key is dropped. Then writes `text` unchanged (never as a
  // format) into the terminal window at its cursor. Must not call
  // ConsoleWrite, which would come back here.
  virtual void WriteConsoleText(Zav& zav, const char* text) = 0;

  // The capture-saving dialogue when capture is on; nothing when it is off.
  // EXIT and QUIT call it after giving the port back and before closing the
  // log; DOS calls it before anything else. Its questions go through
  // ConsoleWrite (so to standard output when terminalMode is 0) while the
  // typed file name is echoed in the terminal window at its own cursor. After
  // it, capture is off and its memory given back, except when the file could
  // not be opened: then it says so and capture goes on unchanged.
  virtual void SaveCaptureIfOn(Zav& zav) = 0;

  // The CLS command, in both modes: with terminalMode 1 it blanks the
  // terminal window's interior in the window's colours and puts its cursor on
  // the first interior cell, leaving the status line; with terminalMode 0 it
  // clears the whole screen and homes the cursor. Returns 1. DOS runs it
  // after the child shell returns.
  virtual int16_t ClearScreen(Zav& zav) = 0;

  // Reads one typed line in the terminal window at its cursor, as the
  // terminal prompt does: the echo stays in the window, Enter ends the line
  // (not stored), backspace takes back a character, and bytes outside
  // space..'z' or beyond `capacity`-1 characters sound the bell. Called only
  // while terminalMode is 1. False when there is no window to read in.
  virtual bool ReadWindowLine(Zav& zav, char* line, size_t capacity) = 0;

  // Writes the status line afresh: the bottom screen row, 80 cells in light
  // cyan on blue, showing the open port's number, speed, DTR, whether
  // capture is on and the free capture space. Written straight to the
  // screen, not through ConsoleWrite and not into any window. DOS calls it
  // after the child shell returns, only while terminalMode is 1.
  virtual void DrawStatusLine(Zav& zav) = 0;
};

}  // namespace zav
