// A record line from a file or from the part: it parses without reading past
// its end, and a data record formatted afresh parses back to the same record.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "target/hex_record.h"

namespace {

bool SameRecord(const zav::RecordBuffer& a, const zav::RecordBuffer& b) {
  if (a.address != b.address || a.byteCount != b.byteCount) return false;
  for (int16_t i = 0; i < a.byteCount; ++i) {
    if (a.data[static_cast<size_t>(i)] != b.data[static_cast<size_t>(i)]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that reading past the terminator is caught.
  std::string text(reinterpret_cast<const char*>(data), size);
  zav::RecordBuffer record;
  const int16_t result = zav::ParseHexRecord(record, text.c_str());
  if (result < zav::RecordBad || result > zav::RecordEnd) std::abort();

  // Formatting after any parse, a bad one included, stays in the buffer.
  std::array<char, zav::kRecordLineCapacity> line;
  zav::FormatDataRecord(record, line);
  if (std::memchr(line.data(), '\0', line.size()) == nullptr) std::abort();
  std::array<char, 16> small;
  zav::FormatDataRecord(record, small);
  if (std::memchr(small.data(), '\0', small.size()) == nullptr) std::abort();

  if (result != zav::RecordData) return 0;
  zav::RecordBuffer again;
  if (zav::ParseHexRecord(again, line.data()) != zav::RecordData) std::abort();
  if (!SameRecord(record, again)) std::abort();
  return 0;
}
