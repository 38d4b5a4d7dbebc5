// The disassembler over arbitrary memory: every opcode decodes to a line that
// fits, 1 to 3 bytes long, whose byte columns show exactly those bytes.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/disassembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes place the code, so addresses wrap at 16 bits too.
  uint16_t address = static_cast<uint16_t>(data[0] << 8 | data[1]);
  for (size_t at = 2; at < size;) {
    std::array<uint16_t, 3> cells{};
    for (size_t i = 0; i < 3; ++i) cells[i] = at + i < size ? data[at + i] : 0;
    zav::InstructionLine line;
    line.fill('\x7f');
    const int16_t length = zav::DisassembleInstruction(address, cells, line);
    if (length < 1 || length > 3) std::abort();
    if (std::memchr(line.data(), '\0', line.size()) == nullptr) std::abort();
    char expected[16];
    std::snprintf(expected, sizeof expected, "%04X  ", address);
    for (int16_t i = 0; i < length; ++i) {
      std::snprintf(expected + 6 + 2 * i, 3, "%02X", cells[static_cast<size_t>(i)]);
    }
    if (std::strncmp(line.data(), expected, 6 + 2 * static_cast<size_t>(length)) != 0) {
      std::abort();
    }
    address = static_cast<uint16_t>(address + length);
    at += static_cast<size_t>(length);
  }
  return 0;
}
