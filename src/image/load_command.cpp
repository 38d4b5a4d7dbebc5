// LOAD: every record of the file is parsed and sent again as this program
// formats it, back to back; the loader's answer is read once, after the end
// record, and watched for an "E:" report wherever it stands. A record whose
// checksum does not match its bytes is reported with its line number and
// fails the load, though it is sent like the others.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "image/image_bytes.h"
#include "image/load_verify_commands.h"
#include "platform/file_access.h"
#include "serial/receive_wait.h"
#include "serial/serial_driver.h"
#include "serial/timer_keys.h"
#include "shell/console.h"
#include "shell/progress_meter.h"
#include "target/hex_record.h"
#include "target/loader_exchange.h"

namespace zav {

namespace {

// Lines of at most 599 characters; a longer line is read in parts, each a line of its own.
constexpr size_t kLoadLineBuffer = 600;
constexpr uint16_t kPauseAfterLoadTicks = 2;

using LoadLine = std::array<char, kLoadLineBuffer>;

// Drops the line's newline. A last line without one keeps all its characters.
void CutNewline(LoadLine& line) {
  const size_t length = std::strlen(line.data());
  if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
}

// What the file's lines gave.
struct SentRecords {
  bool endSent = false;
  uint64_t characters = 0;  // queued for the line, each record's CR included
  int dataBytes = 0;        // bytes the data records carried
  int badChecksums = 0;     // records sent with a fresh checksum whose own did not match
};

// Reports a record whose checksum does not match its bytes. It is still sent
// as this program formats it, but the load as a whole has failed: the byte
// that broke the sum went into the part.
void CheckRecordSum(Zav& zav, const LoadLine& line, int lineNumber, SentRecords& sent) {
  if (RecordChecksumMatches(line.data())) return;
  ConsolePrintf(zav, "   Bad checksum in line %d\n", lineNumber);
  ++sent.badChecksums;
}

// Sends what one line of the file asks for.
void SendFileLine(Zav& zav, LoadLine& line, int lineNumber, SentRecords& sent) {
  switch (ParseHexRecord(zav.recordBuffer, line.data())) {
    case RecordBad:
      ConsolePrintf(zav, "   Bad data in line %d:<%s>\n", lineNumber, line.data());
      return;
    case RecordData:
      CheckRecordSum(zav, line, lineNumber, sent);
      sent.dataBytes += std::max<int16_t>(zav.recordBuffer.byteCount, 0);
      FormatDataRecord(zav.recordBuffer, line);
      SendLine(zav, line.data());
      sent.characters += std::strlen(line.data()) + 1;
      return;
    case RecordEnd:
      CheckRecordSum(zav, line, lineNumber, sent);
      sent.endSent = true;
      FormatEndRecord(line);
      SendLine(zav, line.data());
      return;
    default:
      return;
  }
}

// LOAD's progress at the line's pace: a device takes the records faster than
// they cross the line, so the data bytes count as done in the share of the
// characters queued that have crossed.
class LoadProgress {
 public:
  LoadProgress(Zav& zav, uint32_t total) : zav_(zav), meter_(zav, "Loading", total) {}

  void Show(const SentRecords& sent) {
    if (sent.characters == 0) return;
    const uint64_t away = std::min(CharactersOnTheWay(zav_), sent.characters);
    const auto done = static_cast<uint32_t>(static_cast<uint64_t>(sent.dataBytes) *
                                            (sent.characters - away) / sent.characters);
    if (done > shown_) meter_.Advance(done - shown_);
    shown_ = std::max(shown_, done);
  }
  // Waits until the line has carried what was queued, showing the progress.
  void AwaitLine(const SentRecords& sent) {
    constexpr uint64_t kStepMicros = 250000;
    while (CharactersOnTheWay(zav_) > 0) {
      zav_.host.IdleUntilMicros(
          std::min(WireClearMicros(zav_), zav_.host.NowMicros() + kStepMicros));
      Show(sent);
    }
  }

 private:
  Zav& zav_;
  ProgressMeter meter_;
  uint32_t shown_ = 0;
};

// Sends the records of `file`, with progress.
SentRecords SendFileRecords(Zav& zav, std::FILE* file) {
  LoadProgress progress(zav, CountImageBytes(file));
  LoadLine line{};
  int lineNumber = 0;
  SentRecords sent;
  while (!sent.endSent && ReadTextLine(file, line.data(), line.size())) {
    CutNewline(line);
    SendFileLine(zav, line, ++lineNumber, sent);
    progress.Show(sent);
  }
  progress.AwaitLine(sent);
  return sent;
}

struct LoadAnswer {
  bool promptSeen = false;
  bool errorReported = false;
};

// Waits for the prompt within the response time-out, watching every
// character that streams past for "E:" (an answer may be longer than any
// buffer would keep). Prints the prompt message on time-out.
LoadAnswer WaitForLoadAnswer(Zav& zav) {
  LoadAnswer answer;
  uint8_t previous = 0;
  const TickDeadline deadline = DeadlineAfter(zav, ResponseTimeoutTicks(zav));
  answer.promptSeen = ReceiveUntil(zav, deadline, [&](uint8_t byte) {
    if (previous == 'E' && byte == ':') answer.errorReported = true;
    previous = byte;
    return byte == '>';
  });
  if (!answer.promptSeen) {
    ConsoleWrite(zav, "   Prompt not seen.  Connection may have been lost.");
  }
  return answer;
}

}  // namespace

int16_t LoadCommand(Zav& zav) {
  UniqueFile file = OpenFileChecked(zav, zav.args.Arg(1), "r");
  if (!file) return 0;
  SendLine(zav, "L");
  WaitTicks(zav, kPauseAfterLoadTicks);
  const SentRecords sent = SendFileRecords(zav, file.get());
  const bool readFailed = std::ferror(file.get()) != 0;
  file.reset();
  // The loader leaves its load mode only at the end record, so it goes out even after a read error.
  if (!sent.endSent) SendLine(zav, kEndRecord);
  const LoadAnswer answer = WaitForLoadAnswer(zav);
  if (readFailed) {
    ConsolePrintf(zav, "   Unable to read file: %s\n", zav.args.Arg(1));
    return 0;
  }
  // Without the prompt nobody knows whether the part took the load.
  if (!answer.promptSeen) return 0;
  if (answer.errorReported) {
    ConsoleWrite(zav, "   Errors during Loading.");
    return 0;
  }
  if (sent.badChecksums > 0) return 0;
  // Nothing went into the part: whoever goes on to lock it must not.
  if (sent.dataBytes == 0) {
    ConsolePrintf(zav, "   Nothing loaded: no data records in %s\n", zav.args.Arg(1));
    return 0;
  }
  return 1;
}

}  // namespace zav
