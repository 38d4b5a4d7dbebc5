#include "platform/line_editor.h"

// readline's headers need <cstdio> first.
#include <readline/history.h>
#include <readline/readline.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/terminal_modes.h"

namespace zav {

namespace {

constexpr const char* kBracketedPasteOn = "\033[?2004h";
constexpr const char* kBracketedPasteOff = "\033[?2004l";

// The editor whose line readline is reading (see the header).
LineEditor* activeEditor = nullptr;

FILE* OpenDuplicate(int fd, const char* mode) {
  int copy = ::dup(fd);
  if (copy < 0) return nullptr;
  FILE* stream = ::fdopen(copy, mode);
  if (!stream) ::close(copy);
  return stream;
}

}  // namespace

LineEditor::LineEditor(int inFd, int outFd) {
  if (inFd == STDIN_FILENO && outFd == STDOUT_FILENO) {
    in_ = stdin;
    out_ = stdout;
  } else {
    in_ = OpenDuplicate(inFd, "r");
    out_ = OpenDuplicate(outFd, "w");
    ownsStreams_ = true;
  }
  rl_instream = in_;
  rl_outstream = out_;
  // One owner of SIGINT and of the terminal's size: the host.
  rl_catch_signals = 0;
  rl_catch_sigwinch = 0;
  rl_change_environment = 0;
  rl_readline_name = "zav";
  rl_getc_function = GetByte;
  rl_prep_term_function = PrepareTerminal;
  rl_deprep_term_function = DeprepareTerminal;
  using_history();
  activeEditor = this;
}

LineEditor::~LineEditor() {
  Abort(false);
  activeEditor = nullptr;
  rl_getc_function = rl_getc;
  rl_prep_term_function = rl_prep_terminal;
  rl_deprep_term_function = rl_deprep_terminal;
  rl_instream = nullptr;
  rl_outstream = nullptr;
  if (ownsStreams_) {
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
  }
}

void LineEditor::Begin(const std::string& prompt, std::string typedAhead, bool promptShown) {
  typedAhead_ = std::move(typedAhead);
  aheadPosition_ = 0;
  finished_ = false;
  line_.reset();
  // The window may have been resized since the last line.
  if (begun_) rl_reset_screen_size();
  begun_ = true;
  reading_ = true;
  rl_already_prompted = promptShown ? 1 : 0;
  rl_callback_handler_install(prompt.c_str(), OnLine);
}

void LineEditor::TakeByte() {
  if (reading_) rl_callback_read_char();
}

std::optional<std::string> LineEditor::TakeLine(bool remember) {
  lastRemembered_ = remember && line_ && !line_->empty();
  if (lastRemembered_) add_history(line_->c_str());
  std::optional<std::string> line;
  line.swap(line_);
  finished_ = false;
  return line;
}

void LineEditor::ForgetLastLine() {
  if (!lastRemembered_ || history_length <= 0) return;
  lastRemembered_ = false;
  free_history_entry(remove_history(history_length - 1));
}

std::string LineEditor::TakeTypedAhead() {
  std::string rest = typedAhead_.substr(aheadPosition_);
  typedAhead_.clear();
  aheadPosition_ = 0;
  return rest;
}

void LineEditor::Abort(bool echoBreak) {
  if (!reading_) return;
  if (echoBreak) {
    rl_point = rl_end;
    rl_redisplay();
    std::fputs("^C", rl_outstream);
    rl_crlf();
    std::fflush(rl_outstream);
  }
  rl_free_line_state();
  rl_callback_sigcleanup();
  rl_cleanup_after_signal();
  rl_callback_handler_remove();
  reading_ = false;
  typedAhead_.clear();
  aheadPosition_ = 0;
}

void LineEditor::OnLine(char* line) {
  LineEditor* editor = activeEditor;
  if (line) {
    editor->line_ = std::string(line);
    std::free(line);
  } else {
    editor->line_.reset();
  }
  editor->finished_ = true;
  editor->reading_ = false;
  // Removed here, or readline would show the prompt again for the next line.
  rl_callback_handler_remove();
}

void LineEditor::PrepareTerminal(int metaFlag) {
  rl_prep_terminal(metaFlag);
  // readline echoes only when it found the terminal echoing; it finds it in
  // cbreak mode, where the program echoes what it wants.
  rl_tty_set_echoing(1);
  // readline switches bracketed paste on as it starts a line and off as it
  // ends one; a signal that ends the program in between must switch it off
  // too, or the shell after us gets every paste wrapped in escape codes.
  const char* bracketedPaste = rl_variable_value("enable-bracketed-paste");
  if (bracketedPaste != nullptr && std::strcmp(bracketedPaste, "on") == 0) {
    TerminalModes::NoteOutputModes(::fileno(rl_outstream), kBracketedPasteOn, kBracketedPasteOff);
  }
}

void LineEditor::DeprepareTerminal() {
  rl_deprep_terminal();
  TerminalModes::NoteOutputModes(-1, "", "");
}

int LineEditor::GetByte(FILE* stream) {
  LineEditor* editor = activeEditor;
  if (editor && editor->HasTypedAhead()) {
    return static_cast<unsigned char>(editor->typedAhead_[editor->aheadPosition_++]);
  }
  return rl_getc(stream);
}

}  // namespace zav
