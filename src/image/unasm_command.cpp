#include "image/unasm_command.h"

#include <algorithm>
#include <array>
#include <span>

#include "image/disassembler.h"
#include "target/hex_record.h"

namespace zav {

namespace {

// The loader's records hold at most 32 bytes; a longer one is decoded in
// pieces of this size, so the working line never runs past the cells.
constexpr int16_t kPieceBytes = 32;
// The most bytes an unfinished instruction leaves behind.
constexpr int16_t kMaxCarried = 2;

static_assert(kUnasmLineStart + kMaxCarried + kPieceBytes + 2 <= RecordBuffer::kCells,
              "the working line and the two cells an instruction may look at fit the buffer");

// Decodes the working line, cells kUnasmLineStart to `end`, writing each
// complete instruction that begins at or before range.to. Leaves the bytes of
// an unfinished instruction at the start of the working line as carried.
void DecodeWorkingLine(RecordBuffer& record, UnasmListing& listing, const AddressRange& range,
                       int16_t end, ReadoutOutput& output) {
  int16_t position = kUnasmLineStart;
  while (position < end && listing.decodeAddress <= range.to) {
    InstructionLine line;
    const std::span<const uint16_t, 3> cells(record.data.data() + position, 3);
    const int16_t length =
        DisassembleInstruction(static_cast<uint16_t>(listing.decodeAddress), cells, line);
    if (position + length > end) {
      // Already in place when the unfinished instruction starts the line
      // (std::copy must not copy a range onto itself).
      if (position > kUnasmLineStart) {
        std::copy(record.data.begin() + position, record.data.begin() + end,
                  record.data.begin() + kUnasmLineStart);
      }
      listing.carried = static_cast<int16_t>(end - position);
      return;
    }
    output.Line(line.data());
    listing.decodeAddress += static_cast<uint32_t>(length);
    position = static_cast<int16_t>(position + length);
  }
  listing.carried = 0;
}

}  // namespace

void UnasmRecordLine(Zav& zav, UnasmListing& listing, const AddressRange& range, const char* line,
                     ReadoutOutput& output) {
  RecordBuffer& record = zav.recordBuffer;
  // The parse writes from cell 0 on; a long record would overwrite the carried bytes.
  std::array<uint16_t, kMaxCarried> carried{};
  std::copy_n(record.data.begin() + kUnasmLineStart, kMaxCarried, carried.begin());
  const int16_t result = ParseHexRecord(record, line);
  std::array<uint16_t, RecordBuffer::kCells> bytes{};
  const int16_t count = result == RecordData ? record.byteCount : 0;
  std::copy_n(record.data.begin(), count, bytes.begin());
  std::copy_n(carried.begin(), kMaxCarried, record.data.begin() + kUnasmLineStart);
  if (count == 0) return;
  if (!listing.started) listing.decodeAddress = range.from;
  listing.started = true;

  for (int16_t taken = 0; taken < count; taken = static_cast<int16_t>(taken + kPieceBytes)) {
    const int16_t piece = std::min<int16_t>(kPieceBytes, static_cast<int16_t>(count - taken));
    const int16_t start = static_cast<int16_t>(kUnasmLineStart + listing.carried);
    std::copy_n(bytes.begin() + taken, piece, record.data.begin() + start);
    DecodeWorkingLine(record, listing, range, static_cast<int16_t>(start + piece), output);
    if (listing.decodeAddress > range.to) return;
  }
}

int16_t UnasmCommand(Zav& zav) {
  UnasmListing listing;
  const RecordLineHandler handler = [&listing](Zav& z, const AddressRange& range, char* line,
                                               ReadoutOutput& output) {
    UnasmRecordLine(z, listing, range, line, output);
  };
  return MemoryReadout(zav, ReadoutUnasm, handler);
}

}  // namespace zav
