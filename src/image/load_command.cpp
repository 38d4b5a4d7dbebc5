// LOAD: every record of the file is parsed and sent again as this program
// formats it, back to back; the loader's answer is read once, after the end
// record, and watched for an "E:" report wherever it stands.
#include <array>
#include <cstdio>
#include <cstring>

#include "image/hex_record.h"
#include "image/load_verify_commands.h"
#include "platform/file_access.h"
#include "serial/receive_wait.h"
#include "serial/serial_driver.h"
#include "serial/timer_keys.h"
#include "shell/console.h"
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

// Sends what one line of the file asks for; returns true when it was the end record.
bool SendFileLine(Zav& zav, LoadLine& line, int lineNumber) {
  switch (ParseHexRecord(zav.recordBuffer, line.data())) {
    case RecordBad:
      ConsolePrintf(zav, "   Bad data in line %d:<%s>\n", lineNumber, line.data());
      return false;
    case RecordData:
      FormatDataRecord(zav.recordBuffer, line);
      SendLine(zav, line.data());
      return false;
    case RecordEnd:
      FormatEndRecord(line);
      SendLine(zav, line.data());
      return true;
    default:
      return false;
  }
}

// Sends the records of `file`; true when its end record was sent.
bool SendFileRecords(Zav& zav, std::FILE* file) {
  LoadLine line{};
  int lineNumber = 0;
  bool endSent = false;
  while (!endSent && ReadTextLine(file, line.data(), line.size())) {
    CutNewline(line);
    endSent = SendFileLine(zav, line, ++lineNumber);
  }
  return endSent;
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
  const bool endSent = SendFileRecords(zav, file.get());
  const bool readFailed = std::ferror(file.get()) != 0;
  file.reset();
  // The loader leaves its load mode only at the end record, so it goes out even after a read error.
  if (!endSent) SendLine(zav, kEndRecord);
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
  return 1;
}

}  // namespace zav
