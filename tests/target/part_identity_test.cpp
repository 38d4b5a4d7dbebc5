#include "target/part_identity.h"

#include <gtest/gtest.h>

namespace zav {
namespace {

struct SignOnCase {
  const char* signOn;
  int16_t model;
  int16_t version;
};

TEST(IdentifyPart, ModelAndVersionFromSignOn) {
  const SignOnCase cases[] = {
      {"\r\nQZ8301FP LOADER VERSION 2.2\r\n>", 1, 22},
      {"QZ8300FP VER 1.2\r\n>", 0, 12},
      {"QZ8302 VER 2.2", 2, 22},
      {"QZ8301 VER 2", 1, -1},            // no point
      {"QZ8301 VER 2.x", 1, -1},          // no digit after the point
      {"QZ8301 VER1.2", 1, -1},           // no blank
      {"QZ8301 VER  2.2", 1, -1},         // two blanks
      {"QZ8301 VER 12.3", 1, -1},         // one digit before the point only
      {"QZ8301 VERX 1.0", 1, 10},         // letters after VER are passed over
      {"QZ8301 VER 1.2 VER 3.4", 1, 12},  // only the first VER counts
      {"VER 2.2 QZ8301", 1, -1},          // VER is looked for after the marker
      {"QQZ8302 VER 2.2", -1, -1},        // the second Q breaks the marker
      {"QZQZ8302 VER 2.2", -1, -1},       // the mismatching Q does not start a new match
      {"XQZ8302 VER 2.2", 2, 22},
      {"HELLO VER 2.2", -1, -1},   // no marker, so no version scan
      {"qz8301 ver 2.2", -1, -1},  // case counts
      {"QZ830A VER 1.0", 17, 10},  // the model character is not checked
      {"", -1, -1},
  };
  for (const SignOnCase& c : cases) {
    TargetInfo target;
    const int16_t known = IdentifyPart(target, c.signOn);
    EXPECT_EQ(target.partModel, c.model) << c.signOn;
    EXPECT_EQ(target.loaderVersion, c.version) << c.signOn;
    EXPECT_EQ(known, c.model >= 0 && c.version >= 0 ? 1 : 0) << c.signOn;
  }
}

TEST(IdentifyPart, MarkerAtTheEndGivesNoModel) {
  TargetInfo target;
  EXPECT_EQ(IdentifyPart(target, "LOADER QZ830"), 0);
  EXPECT_LT(target.partModel, 0);
  EXPECT_EQ(target.loaderVersion, -1);
}

}  // namespace
}  // namespace zav
