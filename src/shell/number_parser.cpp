// Numbers typed as arguments: hexadecimal by default, decimal when the text
// ends in a full stop ("100." is one hundred). The value is kept to 16 bits as
// it is read (the low bits of a product and sum do not depend on the high
// ones), and a separate flag remembers that it went past FFFFh.
#include <cctype>
#include <cstring>

#include "shell/arguments.h"
#include "shell/console.h"

namespace zav {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int DecimalDigitValue(char c) {
  return (c >= '0' && c <= '9') ? c - '0' : -1;
}

struct DigitRun {
  uint16_t value = 0;
  bool tooLarge = false;
  size_t digits = 0;  // where the run stopped
};

DigitRun ReadDigits(const char* text, uint32_t base, int (*digitValue)(char)) {
  DigitRun run;
  uint32_t exact = 0;
  for (int d; (d = digitValue(text[run.digits])) >= 0; ++run.digits) {
    run.value = static_cast<uint16_t>(run.value * base + static_cast<uint32_t>(d));
    if (!run.tooLarge) {
      exact = exact * base + static_cast<uint32_t>(d);
      run.tooLarge = exact > 0xFFFF;
    }
  }
  return run;
}

}  // namespace

ParsedNumber ParseNumber(Zav& zav, const char* text) {
  size_t length = std::strlen(text);
  bool decimal = length > 1 && text[length - 1] == '.';
  DigitRun run =
      decimal ? ReadDigits(text, 10, DecimalDigitValue) : ReadDigits(text, 16, HexDigitValue);
  // A decimal number must stop at its final full stop, a hexadecimal one at the end.
  bool ok = run.digits == (decimal ? length - 1 : length);
  if (!ok) ConsoleWrite(zav, "   Unable to convert number.");
  if (run.tooLarge) {
    ok = false;
    ConsoleWrite(zav, "   Number entered that is greater than FFFFh.");
  }
  if (run.digits == 0) ok = false;
  return ParsedNumber{run.value, ok};
}

int32_t ParseDecimalLong(const char* text) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // A 32-bit long: out-of-range values stop at its limits.
  int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > limit) value = limit;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace zav
