/*
 * The loader's line discipline. ReceiveByte drops bytes while the part is silent, DTR is low or a
 * break is on. Outside the wait for CR it acts at once on XON, XOFF and ctrl-C, and otherwise
 * either queues the byte while output is outstanding or hands it to the command or load handler
 * for the current mode. Emit, Answer and Prompt append chunks to output_, each stamped with
 * answerAt_, and TakeOutputByte drains that queue one byte at a time. When the queue empties,
 * TakeOutputByte either generates the next dump record or replays queued input, so input is taken
 * only after the previous answer has gone out.
 */
#include "sim/sim_part.h"

#include <cstdio>

namespace zav {

namespace {
constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr uint8_t kDelete = 0x7F;
// Longest line kept: a record of 255 data bytes is 521 characters.
constexpr size_t kMaxLine = 600;
}  // namespace

SimPart::SimPart(const SimOptions& options, const SimCalendarTime& clockStart, uint64_t nowMicros)
    : options_(options), clock_(clockStart, nowMicros) {
  // Only the registers and the lock come from the options; memory and key keep SimPartState's
  // zeroed defaults until RestoreState.
  state_.registers = options.registers;
  state_.locked = options.locked;
}

void SimPart::RestoreState(const SimPartState& state) {
  state_ = state;
  // Memory is forced back to 64 KiB, so a restored state of any length still lets BusRead and
  // BusWrite index every 16-bit address.
  state_.memory.resize(0x10000, 0);
}

bool SimPart::Listening() const {
  return !options_.silent && dtrHigh_ && !breakOn_;
}

void SimPart::ReceiveByte(uint8_t byte, uint64_t nowMicros) {
  // While asleep every byte is dropped, including XON, XOFF and ctrl-C; only SetBreak or SetDtr
  // change the mode.
  if (!Listening() || mode_ == Mode::kAsleep) return;
  // After a break only a CR counts, and every other byte, XOFF included, is dropped.
  if (mode_ == Mode::kAwaitCr) {
    if (byte == '\r') SignOn(nowMicros);
    return;
  }
  if (byte == kXoff || byte == kXon) {
    // XON always clears the hold; XOFF sets it unless ignoreXoff is on, in which case it clears it
    // too.
    xoff_ = byte == kXoff && !options_.ignoreXoff;
    return;
  }
  if (byte == kCtrlC) return Interrupt(nowMicros);
  // Once anything is queued, later bytes queue behind it even if the line is idle, so their order
  // holds until TakePendingInput replays them.
  if (Busy() || !pendingInput_.empty()) {
    pendingInput_.push_back(byte);
    return;
  }
  HandleByte(byte, nowMicros);
}

void SimPart::HandleByte(uint8_t byte, uint64_t nowMicros) {
  if (mode_ == Mode::kLoad) return HandleLoadByte(byte, nowMicros);
  if (mode_ == Mode::kCommand) HandleCommandByte(byte, nowMicros);
}

void SimPart::HandleCommandByte(uint8_t byte, uint64_t nowMicros) {
  if (byte == '\r') {
    std::string line;
    line.swap(line_);
    bool overflow = lineOverflow_;
    lineOverflow_ = false;
    Emit("\r\n", nowMicros);
    // Every chunk that Answer and Prompt add for this line becomes ready one answer delay after
    // the CR, while the echoed CR LF is ready at once.
    answerAt_ = nowMicros + options_.answerMicros;
    if (overflow) {
      Answer("ERROR: LINE TOO LONG");
      return Prompt();
    }
    return ExecuteLine(line, nowMicros);
  }
  // A backspace on an empty line is neither echoed nor stored, because it falls through to the
  // control-character filter below.
  if ((byte == kBackspace || byte == kDelete) && !line_.empty()) {
    line_.pop_back();
    return Emit("\b \b", nowMicros);
  }
  if (byte < 0x20 || byte > 0x7E) return;  // LF and other controls are not part of a line
  // Characters past kMaxLine are dropped without echo, and the whole line is refused when its CR
  // arrives.
  if (line_.size() >= kMaxLine) {
    lineOverflow_ = true;
    return;
  }
  line_.push_back(static_cast<char>(byte));
  Emit(std::string(1, static_cast<char>(byte)), nowMicros);
}

void SimPart::HandleLoadByte(uint8_t byte, uint64_t nowMicros) {
  // Where no break can be seen, a bare CR stands for one here too: it ends a
  // load that was abandoned halfway.
  if (byte == '\r' && line_.empty() && !lineOverflow_ && options_.bareCrRestarts) {
    return SignOn(nowMicros);
  }
  if (byte == '\r') {
    std::string line;
    line.swap(line_);
    bool overflow = lineOverflow_;
    lineOverflow_ = false;
    answerAt_ = nowMicros + options_.answerMicros;
    // No prompt follows in load mode; the loader stays in kLoad and waits for the next record.
    if (overflow) return Answer("E:RECORD");
    return LoadRecord(line, nowMicros);
  }
  // Record characters are stored without any echo.
  if (byte < 0x20 || byte > 0x7E) return;
  if (line_.size() >= kMaxLine) {
    lineOverflow_ = true;
    return;
  }
  line_.push_back(static_cast<char>(byte));
}

// Input that waited while an answer went out is taken once the line is free;
// it stops as soon as one of its bytes produced output again.
void SimPart::TakePendingInput(uint64_t nowMicros) {
  // ExecuteLine reads this flag, so an empty line replayed from the queue gets a prompt rather
  // than a sign-on.
  takingPendingInput_ = true;
  // The loop stops once a handled byte queued output or started a dump; the remaining bytes wait
  // until TakeOutputByte empties the queue again.
  while (!pendingInput_.empty() && !Busy()) {
    uint8_t byte = pendingInput_.front();
    pendingInput_.pop_front();
    HandleByte(byte, nowMicros);
  }
  takingPendingInput_ = false;
}

// Ctrl-C abandons whatever the loader was doing and gives a fresh prompt.
void SimPart::Interrupt(uint64_t nowMicros) {
  ResetDialogue();
  mode_ = Mode::kCommand;
  // The prompt after ctrl-C is ready at once, without the answer delay.
  answerAt_ = nowMicros;
  Emit("\r\n", nowMicros);
  Prompt();
}

void SimPart::ResetDialogue() {
  output_.clear();
  sentOfFront_ = 0;
  pendingInput_.clear();
  dump_ = Dump{};
  line_.clear();
  lineOverflow_ = false;
  xoff_ = false;
  // Freshness is disarmed here, so a FRESH line after a restart is treated as an ordinary unknown
  // command.
  freshnessArmed_ = false;
}

void SimPart::SignOn(uint64_t nowMicros) {
  ResetDialogue();
  mode_ = Mode::kCommand;
  answerAt_ = nowMicros + options_.answerMicros;
  char text[64];
  if (options_.noMarker) {
    std::snprintf(text, sizeof text, "BOOT LOADER VER %u.%u", options_.versionMajor,
                  options_.versionMinor);
  } else {
    std::snprintf(text, sizeof text, "QZ830%uFP LOADER VER %u.%u", options_.model,
                  options_.versionMajor, options_.versionMinor);
  }
  // Unlike the echoed CR, this leading CR LF also waits for the answer delay.
  Emit("\r\n", answerAt_);
  Answer(text);
  Prompt();
}

void SimPart::SetBreak(bool on, uint64_t nowMicros) {
  (void)nowMicros;
  bool starts = on && !breakOn_;
  breakOn_ = on;
  // Only the start of a break restarts the dialogue; releasing it, or setting it on again, just
  // records the level.
  if (!starts || options_.silent || !dtrHigh_) return;
  ResetDialogue();
  mode_ = Mode::kAwaitCr;
}

void SimPart::SetDtr(bool high, uint64_t nowMicros) {
  // A repeated level is ignored so the part never signs on twice; a falling edge drops the
  // dialogue, and Listening then ignores the line until DTR rises.
  if (high == dtrHigh_) return;
  dtrHigh_ = high;
  if (options_.silent) return;
  ResetDialogue();
  mode_ = Mode::kCommand;
  if (high) SignOn(nowMicros);
}

void SimPart::Emit(std::string text, uint64_t readyMicros) {
  output_.push_back({std::move(text), readyMicros});
}

void SimPart::Answer(const std::string& line) {
  Emit(line + "\r\n", answerAt_);
}

void SimPart::Prompt() {
  Emit(">", answerAt_);
}

uint64_t SimPart::OutputReadyMicros() const {
  if (output_.empty()) return kSimNever;
  // XOFF holds only at a chunk boundary, so a chunk that has already begun is finished.
  if (sentOfFront_ == 0 && xoff_) return kSimNever;
  return output_.front().readyMicros;
}

uint8_t SimPart::TakeOutputByte(uint64_t nowMicros) {
  Chunk& front = output_.front();
  auto byte = static_cast<uint8_t>(front.text[sentOfFront_++]);
  if (sentOfFront_ == front.text.size()) {
    output_.pop_front();
    sentOfFront_ = 0;
  }
  // Dump records are produced one at a time as each goes out, letting XOFF pause between them;
  // pending input waits for the dump's end because Busy stays true while it is active.
  if (output_.empty()) {
    if (dump_.active) {
      EmitNextDumpLine(nowMicros);
    } else {
      TakePendingInput(nowMicros);
    }
  }
  return byte;
}

}  // namespace zav
