/*
 * Tests how the part's register report is parsed into TargetInfo, and how MCON and RPCTL bits
 * choose a memory model and its range end. Stale fills the mirrors with values no report here
 * produces, so each case shows exactly which fields a parse writes. Before each parse
 * registersSeen is set to 0xFF, which shows the parse replaces the mask rather than adding to it.
 */
#include "target/register_model.h"

#include <gtest/gtest.h>

#include <string>

namespace zav {
namespace {

// Mirror values no report below sets, to see what a read leaves alone.
TargetInfo Stale(int16_t model) {
  // 0x5A for every mirror, model 6 and range end 0x1234 never come from any report below, so any
  // change to them was made by a parse.
  TargetInfo t;
  t.partModel = model;
  t.MCON = t.RPCTL = t.MSL = t.CRC = t.CALIB = t.RAR = t.RCR = t.RTR = 0x5A;
  t.memoryModel = 6;
  t.rangeEnd = 0x1234;
  return t;
}

struct ReportCase {
  const char* name;
  int16_t model;
  std::string answer;
  RegisterReport result;
  uint16_t seen;
  uint16_t mcon, rpctl, msl, crc;
  uint16_t memoryModel, rangeEnd;
};

// By these cases MCON is 0x04 of registersSeen, MSL 0x08, RPCTL 0x40 and CRC 0x02, so the three
// required registers make 0x4C. Model and range end are recomputed only on READ: with MSL missing,
// MCON 0x20 is stored but model 6 remains. A name counts only at the start of a word with exactly
// two hex digits after its colon. For model 0 the first two-digit hex token is taken as MCON, and
// LOCKED is checked before it.
TEST(ParseRegisterReport, Table) {
  const ReportCase cases[] = {
      {"three registers", 1, "\r\nMCON:F8 RPCTL:01 MSL:01\r\n>", RegisterReport::READ, 0x4C, 0xF8,
       0x01, 0x01, 0x5A, 3, 0xFFFF},
      {"full report", 2, "MCON:20 RPCTL:01 MSL:01 CRC:21 CALIB:80 RAR:00 RCR:00 RTR:00\r\n>",
       RegisterReport::READ, 0xFF, 0x20, 0x01, 0x01, 0x21, 1, 0x3FFF},
      {"unidentified part reads pairs", -1, "MCON:02 RPCTL:00 MSL:00>", RegisterReport::READ, 0x4C,
       0x02, 0x00, 0x00, 0x5A, 4, 0x7FFF},
      {"lower-case hex digits", 1, "MCON:fa RPCTL:00 MSL:01>", RegisterReport::READ, 0x4C, 0xFA,
       0x00, 0x01, 0x5A, 6, 0xFFFF},
      {"MSL missing", 1, "MCON:20 RPCTL:01 CRC:21>", RegisterReport::MISSING_REQUIRED, 0x46, 0x20,
       0x01, 0x5A, 0x21, 6, 0x1234},
      {"names are case-sensitive", 1, "mcon:20 RPCTL:01 MSL:01>", RegisterReport::MISSING_REQUIRED,
       0x48, 0x5A, 0x01, 0x01, 0x5A, 6, 0x1234},
      {"value runs into the next name", 1, "MCON:20RPCTL:01 MSL:01>",
       RegisterReport::MISSING_REQUIRED, 0x0C, 0x20, 0x5A, 0x01, 0x5A, 6, 0x1234},
      {"no colon", 1, "MCON 20 RPCTL:01 MSL:01>", RegisterReport::MISSING_REQUIRED, 0x48, 0x5A,
       0x01, 0x01, 0x5A, 6, 0x1234},
      {"one hex digit", 1, "MCON:2G RPCTL:01 MSL:01>", RegisterReport::MISSING_REQUIRED, 0x48, 0x5A,
       0x01, 0x01, 0x5A, 6, 0x1234},
      {"name inside a longer word", 1, "XMCON:20 RPCTL:01 MSL:01>",
       RegisterReport::MISSING_REQUIRED, 0x48, 0x5A, 0x01, 0x01, 0x5A, 6, 0x1234},
      {"a run of 29 letters names nothing", 1, std::string(25, 'X') + "MCON:20 RPCTL:01 MSL:01>",
       RegisterReport::MISSING_REQUIRED, 0x48, 0x5A, 0x01, 0x01, 0x5A, 6, 0x1234},
      {"report cut after a colon", 1, "RPCTL:01 MSL:01 MCON:", RegisterReport::MISSING_REQUIRED,
       0x48, 0x5A, 0x01, 0x01, 0x5A, 6, 0x1234},
      {"locked", 1, "\r\nLOCKED\r\n>", RegisterReport::LOCKED, 0, 0x5A, 0x5A, 0x5A, 0x5A, 6,
       0x1234},
      {"model 0, first hex pair", 0, "\r\nM 88 20\r\n>", RegisterReport::READ, 0x04, 0x88, 0x5A,
       0x5A, 0x5A, 6, 0x7FFF},
      {"model 0, bit 3 clear", 0, "20>", RegisterReport::READ, 0x04, 0x20, 0x5A, 0x5A, 0x5A, 6,
       0x1FFF},
      {"model 0, letters can be hex", 0, "ok BE 20>", RegisterReport::READ, 0x04, 0xBE, 0x5A, 0x5A,
       0x5A, 6, 0x7FFF},
      {"model 0, no pair", 0, "\r\nR 1 2\r\n>", RegisterReport::UNREADABLE, 0, 0x5A, 0x5A, 0x5A,
       0x5A, 6, 0x1234},
      {"model 0, locked", 0, "LOCKED 88>", RegisterReport::LOCKED, 0, 0x5A, 0x5A, 0x5A, 0x5A, 6,
       0x1234},
  };
  for (const ReportCase& c : cases) {
    TargetInfo t = Stale(c.model);
    // Preset so a READ must replace the mask and a LOCKED report must clear it to 0.
    t.registersSeen = 0xFF;
    EXPECT_EQ(ParseRegisterReport(t, c.answer.c_str()), c.result) << c.name;
    EXPECT_EQ(t.registersSeen, c.seen) << c.name;
    EXPECT_EQ(t.MCON, c.mcon) << c.name;
    EXPECT_EQ(t.RPCTL, c.rpctl) << c.name;
    EXPECT_EQ(t.MSL, c.msl) << c.name;
    EXPECT_EQ(t.CRC, c.crc) << c.name;
    EXPECT_EQ(t.memoryModel, c.memoryModel) << c.name;
    EXPECT_EQ(t.rangeEnd, c.rangeEnd) << c.name;
  }
}

// The model is 4 for MCON bit 1, plus 2 for MCON bit 3, plus 1 for RPCTL bit 0, and all other bits
// are ignored. For example 0xF5 and 0xFE have all three bits clear and give model 0.
TEST(MemoryModel, BitsSelectModelAndRangeEnd) {
  struct {
    uint16_t mcon, rpctl, model, rangeEnd;
  } const cases[] = {
      {0x00, 0x00, 0, 0x1FFF}, {0x00, 0x01, 1, 0x3FFF}, {0x08, 0x00, 2, 0x7FFF},
      {0x08, 0x01, 3, 0xFFFF}, {0x02, 0x00, 4, 0x7FFF}, {0x02, 0x01, 5, 0xFFFF},
      {0x0A, 0x00, 6, 0xFFFF}, {0xFF, 0xFF, 7, 0xFFFF}, {0xF5, 0xFE, 0, 0x1FFF},
  };
  for (const auto& c : cases) {
    const uint16_t model = MemoryModelOf(c.mcon, c.rpctl);
    EXPECT_EQ(model, c.model) << std::hex << c.mcon << " " << c.rpctl;
    EXPECT_EQ(MemoryModelTable[model].rangeEnd, c.rangeEnd);
  }
}

}  // namespace
}  // namespace zav
