#include "terminal/send_command.h"

#include "serial/serial_driver.h"
#include "serial/timer_keys.h"
#include "shell/console.h"
#include "terminal/received_display.h"

namespace zav {

namespace {

// Long enough to mean "until a byte or a key comes": an idle terminal wakes
// for nothing else.
constexpr uint16_t kIdleTicks = 0xFFFF;

constexpr uint8_t kSpace = 0x20;

// How far SEND may run ahead of the line, in characters: a UART's FIFO. The
// line paces SEND, so a pause or an abort stops the file within a few
// characters instead of after everything a pty or an adapter would buffer.
constexpr uint64_t kSendLeadCharacters = 16;

enum class SendOutcome { kSent, kAborted };

bool ReadFailed(Zav& zav, std::FILE* file) {
  if (std::ferror(file) == 0 && zav.shell.criticalError == 0) return false;
  ConsoleWrite(zav, "  Critical error occurred during read.\n");
  zav.shell.criticalError = 0;
  return true;
}

// Sends one chunk character by character, showing what came back and serving
// the keyboard before each.
SendOutcome SendChunk(Zav& zav, const std::string& chunk, bool& paused) {
  for (size_t next = 0; next < chunk.size();) {
    bool received = ShowWaitingBytes(zav, DebugRange::kControlOnly);
    if (KeyAvailable(zav)) {
      if (ReadKey(zav) != kSpace) {
        DiscardUnsent(zav);
        ConsoleWrite(zav, "   <SEND Aborted>\n");
        return SendOutcome::kAborted;
      }
      paused = !paused;
      continue;
    }
    if (paused) {
      if (!received) zav.host.Idle(kIdleTicks);
      continue;
    }
    if (CharactersOnTheWay(zav) >= kSendLeadCharacters) {
      // Wakes early for a received byte or a key.
      if (!received) zav.host.IdleUntilMicros(WireClearMicros(zav));
      continue;
    }
    std::string wire = WireBytesOf(static_cast<uint8_t>(chunk[next++]));
    for (char byte : wire) PortWriteByte(zav, static_cast<uint8_t>(byte));
  }
  // The next chunk is read once this one is on its way: the line paces SEND.
  if (zav.port.device) zav.port.device->Drain();
  return SendOutcome::kSent;
}

}  // namespace

std::string ReadSendChunk(std::FILE* file) {
  std::string chunk;
  while (chunk.size() < kSendChunkMaximum) {
    int c = std::fgetc(file);
    if (c == EOF) break;
    chunk.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return chunk;
}

std::string WireBytesOf(uint8_t character) {
  if (character == '\n') return "\r\n";
  return std::string(1, static_cast<char>(character));
}

int16_t SendCommand(Zav& zav) {
  UniqueFile file = OpenFileChecked(zav, zav.args.Arg(1), "rb");
  if (!file) return 0;
  ConsoleWrite(zav, "   Press SPACE to Suspend/Resume SEND, any other to Abort.\n");
  std::string chunk = ReadSendChunk(file.get());
  if (ReadFailed(zav, file.get())) return 0;
  bool paused = false;
  while (!chunk.empty()) {
    if (SendChunk(zav, chunk, paused) == SendOutcome::kAborted) return 1;
    chunk = ReadSendChunk(file.get());
    if (ReadFailed(zav, file.get())) break;
  }
  return 1;
}

}  // namespace zav
