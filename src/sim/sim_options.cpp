/*
 * Parses the comma-separated option text into a SimOptions. Each piece is split at '=' into a name
 * and a value; bare names must be flags, and named values go through ApplyValue, which ends in the
 * register table. Parsing fills a fresh default SimOptions and copies it out only after every
 * piece passes, so a failure leaves the caller's options as they were. KnowsValueWord lets the
 * error text tell a missing value from an unknown word.
 */
#include "sim/sim_options.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace zav {

namespace {

// Splits "name=value" (or a bare "name") into its two parts.
struct Word {
  std::string_view name;
  std::string_view value;
  bool hasValue = false;
};

Word SplitWord(std::string_view word) {
  // The split is at the first '=', so "state=a=b" names the file "a=b".
  size_t eq = word.find('=');
  if (eq == std::string_view::npos) return {word, {}, false};
  return {word.substr(0, eq), word.substr(eq + 1), true};
}

bool ParseUnsigned(std::string_view text, int base, uint64_t max, uint64_t& out) {
  // Twenty characters is the most a 64-bit value needs in base 10; the copy gives strtoull the
  // terminating NUL it needs.
  if (text.empty() || text.size() > 20) return false;
  std::string copy(text);
  char* end = nullptr;
  unsigned long long value = std::strtoull(copy.c_str(), &end, base);
  // Anything left after the number fails, and a leading sign is refused because strtoull would
  // accept "-1" and wrap it to a huge value.
  if (*end != '\0' || copy[0] == '-' || copy[0] == '+' || value > max) return false;
  out = value;
  return true;
}

bool ParseFraction(std::string_view text, double& out) {
  if (text.empty() || text.size() > 30) return false;
  std::string copy(text);
  char* end = nullptr;
  double value = std::strtod(copy.c_str(), &end);
  // The range test is negated so that NaN fails as well.
  if (*end != '\0' || !(value >= 0.0 && value <= 1.0)) return false;
  out = value;
  return true;
}

// "1.2": one digit, a point, one digit.
bool ParseVersion(std::string_view text, SimOptions& options) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.size() != 3 || !digit(text[0]) || text[1] != '.' || !digit(text[2])) return false;
  options.versionMajor = static_cast<uint8_t>(text[0] - '0');
  options.versionMinor = static_cast<uint8_t>(text[2] - '0');
  return true;
}

// "200ms", "200" (milliseconds), "1500us" or "2s".
bool ParseDelay(std::string_view text, uint64_t& micros) {
  uint64_t scale = 1000;
  // The two-letter suffixes are tested before "s", since both of them also end in it.
  if (text.ends_with("ms")) {
    text.remove_suffix(2);
  } else if (text.ends_with("us")) {
    text.remove_suffix(2);
    scale = 1;
  } else if (text.ends_with("s")) {
    text.remove_suffix(1);
    scale = 1000000;
  }
  uint64_t value = 0;
  // The bound keeps every delay at or under one hour: at most 3600 with "s", and 3600000 with no
  // suffix.
  if (!ParseUnsigned(text, 10, 3600000000ull / scale, value)) return false;
  micros = value * scale;
  return true;
}

bool SetRegister(std::string_view name, std::string_view value, SimRegisters& registers) {
  const std::array<std::pair<std::string_view, uint8_t*>, 8> table = {{
      {"mcon", &registers.mcon},
      {"rpctl", &registers.rpctl},
      {"msl", &registers.msl},
      {"crc", &registers.crc},
      {"calib", &registers.calib},
      {"rar", &registers.rar},
      {"rcr", &registers.rcr},
      {"rtr", &registers.rtr},
  }};
  for (const auto& [registerName, field] : table) {
    if (registerName != name) continue;
    uint64_t parsed = 0;
    // Values are hex, 00 to FF; an unknown name and a bad value both give false.
    if (!ParseUnsigned(value, 16, 0xFF, parsed)) return false;
    *field = static_cast<uint8_t>(parsed);
    return true;
  }
  return false;
}

bool IsRegisterName(std::string_view name) {
  SimRegisters scratch;
  // "0" always parses, so this is true exactly when the name is in the register table.
  return SetRegister(name, "0", scratch);
}

bool ApplyFlag(std::string_view name, SimOptions& options) {
  // The assignment's value is true, so each known flag returns true; a flag given a value, such as
  // "silent=1", is not a value word and is reported as unknown.
  if (name == "silent") return options.silent = true;
  if (name == "loaderror") return options.loadError = true;
  if (name == "ignorexoff") return options.ignoreXoff = true;
  if (name == "nomarker") return options.noMarker = true;
  if (name == "locked") return options.locked = true;
  return false;
}

bool ApplyValue(const Word& word, SimOptions& options) {
  uint64_t number = 0;
  if (word.name == "model") {
    if (!ParseUnsigned(word.value, 10, 2, number)) return false;
    options.model = static_cast<uint8_t>(number);
    return true;
  }
  if (word.name == "version") return ParseVersion(word.value, options);
  if (word.name == "lose") return ParseFraction(word.value, options.loseFraction);
  if (word.name == "garble") return ParseFraction(word.value, options.garbleFraction);
  if (word.name == "slow") return ParseDelay(word.value, options.answerMicros);
  if (word.name == "seed") return ParseUnsigned(word.value, 10, UINT64_MAX, options.seed);
  if (word.name == "state") {
    options.stateFile = std::string(word.value);
    // An empty file name is a bad value.
    return !word.value.empty();
  }
  if (word.name == "record") {
    // Record lengths are 1 to 32; 0 is refused.
    if (!ParseUnsigned(word.value, 10, 32, number) || number == 0) return false;
    options.recordBytes = static_cast<uint8_t>(number);
    return true;
  }
  return SetRegister(word.name, word.value, options.registers);
}

bool KnowsValueWord(std::string_view name) {
  for (std::string_view known :
       {"model", "version", "lose", "garble", "slow", "seed", "state", "record"}) {
    if (name == known) return true;
  }
  return IsRegisterName(name);
}

}  // namespace

bool ParseSimOptions(const std::string& text, SimOptions& options, std::string& error) {
  // Starting from defaults means words not given take their defaults, not the caller's earlier
  // values.
  SimOptions parsed;
  std::string_view rest(text);
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view piece = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // Empty pieces are skipped, so ",," and a trailing comma are allowed; for a repeated word, the
    // last value wins.
    if (piece.empty()) continue;
    Word word = SplitWord(piece);
    if (!word.hasValue) {
      if (ApplyFlag(word.name, parsed)) continue;
      // A value word without '=' gets its own message, e.g. "model" alone says it needs a value.
      error = KnowsValueWord(word.name) ? "sim option needs a value: " + std::string(piece)
                                        : "unknown sim option: " + std::string(piece);
      return false;
    }
    if (!KnowsValueWord(word.name)) {
      error = "unknown sim option: " + std::string(piece);
      return false;
    }
    if (!ApplyValue(word, parsed)) {
      error = "bad value in sim option: " + std::string(piece);
      return false;
    }
  }
  options = parsed;
  return true;
}

const char* SimOptionsHelp() {
  // The text is a string literal, so the pointer stays valid for the whole program.
  return "Simulated part options (sim:OPT,OPT,... or the zav-sim argument):\n"
         "  model=N       model digit 0, 1 or 2 (default 1)\n"
         "  version=X.Y   loader version, one digit each (default 2.2)\n"
         "  mcon=XX rpctl=XX msl=XX crc=XX calib=XX rar=XX rcr=XX rtr=XX\n"
         "                register values at power-up, hex (default MCON 20, RPCTL 01,\n"
         "                MSL 01, CRC 21, CALIB 80, others 00)\n"
         "  record=N      data bytes per record of a memory dump, 1-32 (default 32)\n"
         "  slow=T        answer each command line only after T (200ms, 1s, 500us;\n"
         "                a bare number is milliseconds; default 100us)\n"
         "  silent        powered off: no answer at all\n"
         "  lose=F        lose this share of bytes (0 to 1) in each direction\n"
         "  garble=F      change this share of bytes (0 to 1) in each direction\n"
         "  seed=N        seed of lose and garble (default 1): same seed, same faults\n"
         "  loaderror     every loaded data record fails with an \"E:\" report\n"
         "  ignorexoff    keep sending after XOFF\n"
         "  nomarker      sign on without the family marker\n"
         "  locked        the part is locked at power-up\n"
         "  state=FILE    keep memory, registers, lock and key in FILE between runs\n";
}

}  // namespace zav
