/*
 * Tests the status text FormatStatus builds: port line, part and loader version, layout, CRC
 * range, cautions and errors. Instead of reading a part, each case fills zav.target directly.
 * Status derives memoryModel from MCON and RPCTL with weights 4 for MCON bit 1, 2 for MCON bit 3
 * and 1 for RPCTL bit 0, matching the cases below.
 */
#include "target/status_command.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_host.h"

namespace zav {
namespace {

// Port 1 at 9600 baud with DTR on, the fixture's default settings.
constexpr const char* kPortLine = "   Com: 1  Baud Rate:     9600    Dtr: ON \n";

// seen becomes registersSeen, which decides whether the CRC line appears; expected is the text
// after the port line.
struct StatusCase {
  const char* name;
  int16_t model;
  uint16_t mcon, rpctl, msl, crc, seen;
  const char* expected;  // after the port line
};

class StatusFormat : public ::testing::Test {
 protected:
  std::string Status(const StatusCase& c) {
    zav.port.number = 1;
    TargetInfo& t = zav.target;
    t.partModel = c.model;
    t.loaderVersion = version;
    t.MCON = c.mcon;
    t.RPCTL = c.rpctl;
    t.MSL = c.msl;
    t.CRC = c.crc;
    t.registersSeen = c.seen;
    // For example MCON 0x0E with RPCTL 1 gives 4 + 2 + 1 = 7, the 128K layout.
    t.memoryModel =
        static_cast<uint16_t>(((c.mcon & 2) ? 4 : 0) + ((c.mcon & 8) ? 2 : 0) + (c.rpctl & 1));
    return FormatStatus(zav);
  }
  // 22 prints as "2.2": the tens digit, a point, then the units digit.
  int16_t version = 22;
  FakeHost host;
  Zav zav{host};
};

// Data is range minus partition: 4000 - 2000 = 2000 (8K). FFFF prints as 64K, not the 63K a
// truncating division by 1024 would give. MCON bit 2 shows as CE2 on model 0 and as PES on the
// others. The CRC line appears only when registersSeen has CRC's 0x02 bit (0x4E rather than 0x4C).
// Fixed layouts (models 4 to 6) and 128K (model 7) print no range or partition.
TEST_F(StatusFormat, Layouts) {
  const StatusCase cases[] = {
      {"worked example", 1, 0x20, 0x01, 0x01, 0x21, 0xFF,
       "   Microprocessor: QZ8301FP  ROM Version: 2.2\n"
       "   Variable - Range: 4000 (16K)  Partition: 2000 (8K)\n"
       "               Code: 2000 (8K)  Data: 2000 (8K)\n"
       "   CRC checking for range: 2000 (8K)"},
      {"model 0 at zero", 0, 0x00, 0, 0, 0, 0x04,
       "   Microprocessor: QZ8300FP  ROM Version: 2.2\n"
       "   Variable - Range: 2000 (8K)  Partition: 0 (0K)\n"
       "               Code: 0 (0K)  Data: 2000 (8K)\n"
       "   CAUTION: <Partition At ZERO>"},
      {"model 0 partition equal to range", 0, 0xF8, 0, 0, 0, 0x04,
       "   Microprocessor: QZ8300FP  ROM Version: 2.2\n"
       "   Variable - Range: 8000 (32K)  Partition: 8000 (32K)\n"
       "               Code: 8000 (32K)  Data: 0 (0K)"},
      {"model 0 partition above range, CE2", 0, 0xF4, 0, 0, 0, 0x04,
       "   Microprocessor: QZ8300FP  ROM Version: 2.2\n"
       "   Variable - Range: 2000 (8K)  Partition: 8000 (32K)\n"
       "               Code: 2000 (8K)  Data: 0 (0K)\n"
       "   CAUTION: <Partition greater than Range> <CE2 Enabled>"},
      {"partition equal to range", 1, 0x40, 0x01, 0x01, 0x00, 0x4C,
       "   Microprocessor: QZ8301FP  ROM Version: 2.2\n"
       "   Variable - Range: 4000 (16K)  Partition: 4000 (16K)\n"
       "               Code: 4000 (16K)  Data: 0 (0K)\n"
       "   CAUTION: <Partition greater than Range>"},
      {"64K partition at zero, MSL 0", 2, 0x08, 0x01, 0x00, 0x00, 0x4C,
       "   Microprocessor: QZ8302FP  ROM Version: 2.2\n"
       "   Variable - Range: FFFF (64K)  Partition: 0 (0K)\n"
       "               Code: 0 (0K)  Data: FFFF (64K)\n"
       "   CAUTION: <Partition At ZERO> <MSL = 0: Writing to Data Space>"},
      {"PES shown before MSL, full partition", 1, 0xFC, 0x01, 0x00, 0x00, 0x4C,
       "   Microprocessor: QZ8301FP  ROM Version: 2.2\n"
       "   Variable - Range: FFFF (64K)  Partition: FFFF (64K)\n"
       "               Code: FFFF (64K)  Data: 0 (0K)\n"
       "   CAUTION: <Partition greater than Range> <PES Enabled: Writing to Peripherial Space>"},
      {"CRC beyond the partition", 1, 0x28, 0x00, 0x01, 0x41, 0x4E,
       "   Microprocessor: QZ8301FP  ROM Version: 2.2\n"
       "   Variable - Range: 8000 (32K)  Partition: 2000 (8K)\n"
       "               Code: 2000 (8K)  Data: 6000 (24K)\n"
       "   CRC checking for range: 4000 (16K)\n"
       "      ERROR: <CRC range EXCEEDS code range>"},
      {"CRC range zero", 1, 0x28, 0x00, 0x01, 0x01, 0x4E,
       "   Microprocessor: QZ8301FP  ROM Version: 2.2\n"
       "   Variable - Range: 8000 (32K)  Partition: 2000 (8K)\n"
       "               Code: 2000 (8K)  Data: 6000 (24K)\n"
       "   CRC checking for range: 0 (0K)\n"
       "      ERROR: <CRC range is ZERO>"},
      {"CRC not reported", 1, 0x28, 0x00, 0x01, 0x41, 0x4C,
       "   Microprocessor: QZ8301FP  ROM Version: 2.2\n"
       "   Variable - Range: 8000 (32K)  Partition: 2000 (8K)\n"
       "               Code: 2000 (8K)  Data: 6000 (24K)"},
      {"fixed 32K code, CRC 64K exceeds it", 1, 0x02, 0x00, 0x01, 0xF1, 0x4E,
       "   Microprocessor: QZ8301FP  ROM Version: 2.2\n"
       "   Fixed - Code: 32K  Data: 64K\n"
       "   CRC checking for range: FFFF (64K)\n"
       "      ERROR: <CRC range EXCEEDS code range>"},
      {"fixed 64K code, partition zero ignored", 1, 0x02, 0x01, 0x01, 0xF1, 0x4E,
       "   Microprocessor: QZ8301FP  ROM Version: 2.2\n"
       "   Fixed - Code: 64K  Data: 32K\n"
       "   CRC checking for range: FFFF (64K)"},
      {"fixed 64K/64K", 1, 0x0A, 0x00, 0x01, 0x00, 0x4C,
       "   Microprocessor: QZ8301FP  ROM Version: 2.2\n"
       "   Fixed - Code: 64K  Data: 64K"},
      {"128K with PES", 1, 0x0E, 0x01, 0x01, 0x00, 0x4C,
       "   Microprocessor: QZ8301FP  ROM Version: 2.2\n"
       "   128K - Code: 64K  Data: 64K\n"
       "   CAUTION: <PES Enabled: Writing to Peripherial Space>"},
  };
  for (const StatusCase& c : cases) {
    EXPECT_EQ(Status(c), std::string(kPortLine) + c.expected) << c.name;
  }
}

TEST_F(StatusFormat, UnidentifiedPartAndPortLine) {
  // A divisor of 7 gives 115200 / 7 = 16457.14 baud, and DTR 0 prints OFF.
  zav.portSettings[1].divisor = 7;
  zav.portSettings[1].dtr = 0;
  // Model -1 and version -1 are printed as plain numbers: "QZ830-1FP", and "0.-1" because C++
  // gives -1 / 10 = 0 and -1 % 10 = -1.
  version = -1;
  const StatusCase c{"", -1, 0x20, 0x01, 0x01, 0x00, 0x4C, ""};
  const std::string text = Status(c);
  EXPECT_EQ(text.substr(0, text.find("   Variable")),
            "   Com: 1  Baud Rate: 16457.14    Dtr: OFF\n"
            "   Microprocessor: QZ830-1FP  ROM Version: 0.-1\n");
}

}  // namespace
}  // namespace zav
