#include "image/crc_command.h"

#include <cstdio>
#include <cstring>

#include "image/memory_readout.h"
#include "serial/serial_driver.h"
#include "shell/console.h"
#include "target/loader_exchange.h"

namespace zav {

namespace {

// The model-0 loader version without the "C" command (1.2).
constexpr int16_t kNoCrcModel0Version = 12;

}  // namespace

int16_t CrcCommand(Zav& zav) {
  if (zav.target.partModel == 0 && zav.target.loaderVersion == kNoCrcModel0Version) {
    ConsoleWrite(zav, "   CRC is not supported on this Target Device");
    return 0;
  }
  const AddressRange range = ParseAddressRange(zav, 1);
  if (!range.ok) return 0;
  char line[24];
  std::snprintf(line, sizeof line, "C %X %X", range.from, range.to);
  SendLine(zav, line);
  ReplyBuffer reply;
  if (!WaitForPrompt(zav, reply, LongTimeoutTicks(zav))) return 0;
  const char* found = std::strstr(reply.c_str(), "CRC =");
  if (found == nullptr) return 0;
  unsigned int value = 0;
  if (std::sscanf(found, "CRC = %4x", &value) != 1) {
    ConsoleWrite(zav, "   Unable to calculate CRC value");
    return 0;
  }
  // Four digits are at most FFFFh; the mask only keeps a signed answer
  // ("CRC = -1") to the same width.
  ConsolePrintf(zav, "   crc = %4.4X", value & 0xFFFFu);
  return 1;
}

}  // namespace zav
