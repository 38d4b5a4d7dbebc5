// Line editing and history at the prompt, through GNU readline's callback
// interface.
//
// Principles of operation. readline's blocking call owns the wait, so a
// ctrl-break could not end it. Its callback interface lets the host keep the
// wait: `Begin` shows the prompt, and each time the host's poll says the
// terminal has input, `TakeByte` lets readline read and act on one byte; when
// the user accepts the line, `Finished` becomes true. A ctrl-break during the
// read calls `Abort`, which clears readline's line state and gives the
// terminal back.
//
// readline installs no signal handlers of its own here (the host owns SIGINT)
// and owns the terminal's settings only between `Begin` and the end of the
// line. It starts from the host's cbreak mode, so the terminal never passes
// through line mode, where a key typed at that moment would be taken by the
// terminal driver (ctrl-D as end of file) instead of by readline. Keys typed
// ahead of the prompt (read earlier by the host's keyboard) are given to
// readline before anything new from the terminal.
//
// readline keeps its state in globals and its callbacks carry no context, so
// the one editor that is reading is known to them through a file-local
// pointer; only one `LineEditor` may exist at a time.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace zav {

class LineEditor {
 public:
  // Edits lines read from terminal `inFd`, echoing to `outFd`.
  LineEditor(int inFd, int outFd);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // Shows `prompt` (one line, no newline), unless the caller has already
  // written it (`promptShown`), and starts reading a line; `typedAhead` is
  // edited first.
  void Begin(const std::string& prompt, std::string typedAhead, bool promptShown = false);
  // Whether typed-ahead bytes remain: call `TakeByte` without waiting.
  bool HasTypedAhead() const { return aheadPosition_ < typedAhead_.size(); }
  // Lets readline take one byte and act on it.
  void TakeByte();
  bool Finished() const { return finished_; }
  // After `Finished`: the line without its newline, or nullopt at the end of
  // input (ctrl-D on an empty line, the terminal gone). With `remember`, a
  // non-empty line is added to the history.
  std::optional<std::string> TakeLine(bool remember);
  // Takes the line that the last `TakeLine` added out of the history again.
  void ForgetLastLine();
  // Typed-ahead bytes readline did not need for the line (keys for what runs
  // next), removed from the editor.
  std::string TakeTypedAhead();
  // Abandons the line being read and gives the terminal back. With
  // `echoBreak` the abandoned text stays on screen followed by "^C" and a new
  // line, as a terminal echoes ctrl-C, so what is written next starts on a
  // line of its own.
  void Abort(bool echoBreak);

 private:
  static void OnLine(char* line);
  static int GetByte(FILE* stream);
  static void PrepareTerminal(int metaFlag);
  static void DeprepareTerminal();

  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  bool ownsStreams_ = false;
  bool begun_ = false;  // readline has set up its terminal data once
  bool reading_ = false;
  bool finished_ = false;
  bool lastRemembered_ = false;  // the last TakeLine added its line to the history
  std::optional<std::string> line_;
  std::string typedAhead_;
  size_t aheadPosition_ = 0;
};

}  // namespace zav
