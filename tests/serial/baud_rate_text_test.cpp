/*
 * Checks that FormatBaudRate shows 115200 divided by the divisor, right-aligned in eight
 * characters, with two decimals only when the rate is not whole.
 */
#include "serial/baud_rate_text.h"

#include <gtest/gtest.h>

namespace zav {
namespace {

struct BaudCase {
  uint16_t divisor;
  const char* text;
};

// Decimals are cut rather than rounded: divisor 11 gives 10472.727…, shown as 10472.72.
TEST(FormatBaudRate, EightCharactersWithTruncatedDecimals) {
  const BaudCase cases[] = {
      {1, "  115200"},  {3, "   38400"},    {7, "16457.14"},     {12, "    9600"},
      {47, " 2451.06"}, {1000, "  115.20"}, {65535, "    1.75"}, {384, "     300"},
      {9, "   12800"},  {11, "10472.72"},
  };
  for (const BaudCase& c : cases) {
    EXPECT_EQ(FormatBaudRate(c.divisor), c.text) << "divisor " << c.divisor;
  }
}

TEST(FormatBaudRate, EveryDivisorGivesEightCharacters) {
  for (uint32_t d = 1; d <= 65535; ++d) {
    ASSERT_EQ(FormatBaudRate(static_cast<uint16_t>(d)).size(), 8u) << "divisor " << d;
  }
}

}  // namespace
}  // namespace zav
