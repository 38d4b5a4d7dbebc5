#include <array>
#include <cerrno>
#include <cstdio>

#include "dosutil/dos_utilities.h"
#include "platform/file_access.h"
#include "serial/timer_keys.h"
#include "shell/console.h"

namespace zav {

namespace {

// A chunk is at most 199 characters, ending after a newline.
constexpr size_t kChunkBytes = 200;

// Reads the next chunk in text mode. False at the end of the file or after
// a read error; a device-level one sets criticalError.
bool ReadChunk(Zav& zav, std::FILE* file, std::array<char, kChunkBytes>& chunk) {
  errno = 0;
  if (ReadTextLine(file, chunk.data(), chunk.size())) return true;
  if (std::ferror(file) && IsCriticalErrno(errno)) zav.shell.criticalError = 1;
  return false;
}

bool ReportedReadError(Zav& zav) {
  if (zav.shell.criticalError != 1) return false;
  ConsoleWrite(zav, "  Critical error occurred during read.\n");
  zav.shell.criticalError = 0;
  return true;
}

}  // namespace

int16_t TypeCommand(Zav& zav) {
  UniqueFile file = OpenFileChecked(zav, zav.args.Arg(1), "r");
  if (!file) return 0;
  std::array<char, kChunkBytes> chunk{};
  bool read = ReadChunk(zav, file.get(), chunk);
  if (ReportedReadError(zav)) return 0;
  while (read) {
    ConsoleWrite(zav, chunk.data());
    read = ReadChunk(zav, file.get(), chunk);
    if (ReportedReadError(zav)) break;
    if (PeekCtrlS(zav)) ReadKey(zav);
    if (PeekCtrlC(zav)) break;
  }
  ConsoleWrite(zav, "\n");
  return 1;
}

}  // namespace zav
