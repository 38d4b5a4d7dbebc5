// Long read-backs over a noisy line at 115200 baud, in virtual time: a 32 KiB
// VERIFY and DUMP against the simulated part garbling one byte in a hundred,
// both ways, come back whole, with no byte named as suspect. (Before the
// read-back asked again for smaller pieces and stopped waiting out time-outs
// for answers that were evidently over, such a VERIFY named some hundred
// records as suspect.)
#include <gtest/gtest.h>

#include <string>

#include "image/load_verify_commands.h"
#include "image/readout_commands.h"
#include "serial/serial_driver.h"
#include "support/sim_part_fixture.h"
#include "target/hex_record.h"

namespace zav::testing {
namespace {

constexpr uint32_t kImageBytes = 0x8000;
constexpr uint32_t kRecordBytes = 32;
constexpr int kSeeds[] = {1, 2, 3};
// Seed 16 brings a record damaged so that its checksum holds, with one digit
// turned lower case, before any damage the checksum shows; seed 26 a burst of
// noise over one piece that outlasts twelve requests.
constexpr int kDumpSeeds[] = {1, 2, 3, 16, 26};

Bytes Image() {
  Bytes bytes(kImageBytes);
  for (uint32_t i = 0; i < kImageBytes; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  return bytes;
}

class NoisyLineReadback : public SimPartTest {
 protected:
  // A part holding the image, on a line garbled with `seed`, at 115200 baud.
  void OpenNoisy(int seed) {
    Open("garble=0.01,seed=" + std::to_string(seed));
    Poke(0, Image());
    zav.portSettings[1].divisor = 1;
    ASSERT_TRUE(ApplyDivisor(zav));
    zav.target.rangeEnd = 0x7FFF;
  }

  // The image as a file of 32-byte records.
  std::string WriteImageFile() {
    const Bytes image = Image();
    std::string text;
    for (uint32_t a = 0; a < kImageBytes; a += kRecordBytes) {
      const Bytes record(image.begin() + a, image.begin() + a + kRecordBytes);
      text += RecordLine(static_cast<uint16_t>(a), record) + "\n";
    }
    return WriteFile("image.hex", text + ":00000001FF\n");
  }
};

TEST_F(NoisyLineReadback, VerifyOf32KiBComesBackWhole) {
  const std::string hex = WriteImageFile();
  for (int seed : kSeeds) {
    SCOPED_TRACE(seed);
    OpenNoisy(seed);
    EXPECT_EQ(RunUnprepared("verify " + hex, VerifyCommand), 1);
    EXPECT_EQ(host.TakeOutput(), "   No Verification errors");
  }
}

// The bytes of a dump's records in order, the end record last; empty when a
// line's checksum fails, or a record is out of order or after the end record.
Bytes DumpedBytes(const std::string& text) {
  Bytes bytes;
  bool ended = false;
  for (const std::string& line : SplitLines(text)) {
    RecordBuffer record;
    const int16_t kind = RecordChecksumMatches(line.c_str()) ? ParseHexRecord(record, line.c_str())
                                                             : int16_t{RecordBad};
    if (ended || kind == RecordBad || (kind == RecordData && record.address != bytes.size()))
      return {};
    ended = kind == RecordEnd;
    for (int16_t i = 0; kind == RecordData && i < record.byteCount; ++i)
      bytes.push_back(static_cast<uint8_t>(record.data[static_cast<size_t>(i)]));
  }
  return ended ? bytes : Bytes{};
}

TEST_F(NoisyLineReadback, DumpOf32KiBComesBackWhole) {
  for (int seed : kDumpSeeds) {
    SCOPED_TRACE(seed);
    OpenNoisy(seed);
    EXPECT_EQ(RunUnprepared("dump 0 7fff >" + PathOf("out.hex"), DumpCommand), 1);
    EXPECT_EQ(host.TakeOutput(), "");
    // A record whose checksum holds may still have been damaged on the line
    // (two changes that cancel in the sum): none such may reach the file.
    EXPECT_TRUE(DumpedBytes(ReadFile("out.hex")) == Image());
  }
}

}  // namespace
}  // namespace zav::testing
