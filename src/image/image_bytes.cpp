/*
 * Counts the data bytes of an Intel HEX file by parsing each line as a record up to the end
 * record, then rewinds the file.
 */
#include "image/image_bytes.h"

#include <array>

#include "platform/file_access.h"
#include "target/hex_record.h"

namespace zav {

uint32_t CountImageBytes(std::FILE* file) {
  std::array<char, 600> line{};
  RecordBuffer record;
  uint32_t bytes = 0;
  while (ReadTextLine(file, line.data(), line.size())) {
    const int16_t kind = ParseHexRecord(record, line.data());
    if (kind == RecordEnd) break;
    // Other record kinds add nothing, and a byteCount of zero or below is skipped so that it
    // cannot wrap the unsigned total.
    if (kind == RecordData && record.byteCount > 0)
      bytes += static_cast<uint32_t>(record.byteCount);
  }
  std::rewind(file);
  return bytes;
}

}  // namespace zav
