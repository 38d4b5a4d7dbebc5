/*
 * Saves and restores a simulated part's memory, registers, lock flag and key as a line-oriented
 * text file. Reading parses every line into a separate StateLines first, and only copies it into
 * the caller's state once the whole file has passed, so a bad file leaves the state unchanged.
 * Writing emits the header, registers, lock and key, then one MEMORY line per 32-byte row that is
 * not all zero. SaveSimState writes a sibling ".new" file and renames it over the target.
 * SimStateKeeper uses a generation counter to save only when the part changed and is between
 * commands.
 */
#include "sim/sim_state_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/sim_text.h"

namespace zav {

namespace {

// The first line of a file must equal this exactly, after its line ending is removed.
constexpr const char* kHeader = "ZAV-SIM-STATE 1";
// Rows are written 32 bytes each; a row being read may hold any even number of hex digits.
constexpr size_t kRowBytes = 32;
// The whole 16-bit address space; a loaded memory is always resized to this.
constexpr size_t kMemoryBytes = 0x10000;

// SaveSimState releases the pointer before closing it itself, so it can check fclose's result.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The order here matches the REGISTERS line written by WriteSimState, so a saved file reads back
// into the same fields.
std::array<uint8_t*, 8> RegisterFields(SimRegisters& r) {
  return {&r.mcon, &r.rpctl, &r.msl, &r.crc, &r.calib, &r.rar, &r.rcr, &r.rtr};
}

// Hex pairs of `text` into `out`, exactly out.size() of them after blanks.
bool ReadBytes(const std::vector<std::string>& words, size_t first, std::vector<uint8_t*> out) {
  // The word count must be exact: REGISTERS takes 9 words, KEY 6.
  if (words.size() != first + out.size()) return false;
  for (size_t i = 0; i < out.size(); ++i) {
    // Requiring two characters keeps the format strict: SimParseByteWord alone would accept "F" or
    // "0FF".
    if (words[first + i].size() != 2 || !SimParseByteWord(words[first + i], *out[i])) return false;
  }
  return true;
}

// What the lines of a state file set, gathered apart from the part's state,
// which changes only once the whole file has been read. Memory rows are kept
// as they come, not in a whole memory of their own: a load then builds no
// second 64 KiB.
struct StateLines {
  SimRegisters registers;
  bool locked = false;
  std::array<uint8_t, 5> key{};
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> rows;  // address and bytes, in file order
};

bool ReadMemoryRow(const std::vector<std::string>& words, StateLines& lines) {
  uint16_t address = 0;
  if (words.size() != 3 || !SimParseHexWord(words[1], address)) return false;
  const std::string& hex = words[2];
  // The row must end within memory: address FFE0 with 32 bytes ends exactly at 0x10000 and passes,
  // while FFF0 with 32 bytes fails.
  if (hex.empty() || hex.size() % 2 != 0 || address + hex.size() / 2 > kMemoryBytes) return false;
  std::vector<uint8_t> bytes(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = SimHexDigit(hex[i]), low = SimHexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i / 2] = static_cast<uint8_t>(high * 16 + low);
  }
  // Rows are kept in file order, so when rows overlap, the later one wins in TakeLines.
  lines.rows.emplace_back(address, std::move(bytes));
  return true;
}

bool ReadLine(const std::vector<std::string>& words, StateLines& lines) {
  // Blank lines are allowed; a repeated REGISTERS, LOCKED or KEY line overwrites the earlier one.
  if (words.empty()) return true;
  const std::string& item = words[0];
  if (item == "REGISTERS") {
    auto fields = RegisterFields(lines.registers);
    return ReadBytes(words, 1, {fields.begin(), fields.end()});
  }
  if (item == "LOCKED") {
    if (words.size() != 2 || (words[1] != "0" && words[1] != "1")) return false;
    lines.locked = words[1] == "1";
    return true;
  }
  if (item == "KEY") {
    std::vector<uint8_t*> key;
    for (uint8_t& byte : lines.key) key.push_back(&byte);
    return ReadBytes(words, 1, key);
  }
  if (item == "MEMORY") return ReadMemoryRow(words, lines);
  // Any other first word rejects the whole file.
  return false;
}

// The state the lines describe: memory not named in a row is zero.
void TakeLines(const StateLines& lines, SimPartState& state) {
  // Clearing first makes every address not covered by a row zero, matching WriteRows, which leaves
  // zero rows out.
  state.memory.assign(kMemoryBytes, 0);
  for (const auto& [address, bytes] : lines.rows) {
    std::copy(bytes.begin(), bytes.end(), state.memory.begin() + address);
  }
  state.registers = lines.registers;
  state.locked = lines.locked;
  state.key = lines.key;
}

// Builds the text, the path, a colon, then the system's description of the error number.
std::string Failed(const char* what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

// Whether a row holds only zero bytes, judged a word at a time: every save
// looks at the whole memory, and most of it is such rows.
bool ZeroRow(const uint8_t* bytes) {
  uint64_t any = 0;
  for (size_t i = 0; i < kRowBytes; i += sizeof any) {
    uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    any |= word;
  }
  return any == 0;
}

// "MEMORY 0100 02337A...", the row's bytes in one piece rather than a call each.
void WriteRow(std::FILE* file, size_t row, const uint8_t* bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char hex[2 * kRowBytes];
  for (size_t i = 0; i < kRowBytes; ++i) {
    hex[2 * i] = kDigits[bytes[i] >> 4];
    hex[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  // The hex buffer has no terminator, so the precision gives its length of 64 characters; row
  // 0x100 prints as "MEMORY 0100 ...".
  std::fprintf(file, "MEMORY %04zX %.*s\n", row, static_cast<int>(sizeof hex), hex);
}

bool WriteRows(std::FILE* file, const SimPartState& state) {
  for (size_t row = 0; row < state.memory.size(); row += kRowBytes) {
    if (!ZeroRow(&state.memory[row])) WriteRow(file, row, &state.memory[row]);
  }
  // Stream errors are sticky, so one check after all rows covers every fprintf made on this file.
  return std::ferror(file) == 0;
}

}  // namespace

bool ReadSimState(std::FILE* file, const std::string& name, SimPartState& state,
                  std::string& error) {
  StateLines loaded;
  char buffer[256];
  int lineNumber = 0;
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    ++lineNumber;
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Input is split into uppercase words, so item names and hex digits may be written in either
    // case.
    bool ok = lineNumber == 1 ? line == kHeader : ReadLine(SimSplitWords(line), loaded);
    if (!ok) {
      error = "state file " + name + ": bad line " + std::to_string(lineNumber);
      return false;
    }
  }
  // The ferror check separates a read failure from end of file; no line at all counts as an empty
  // file.
  if (std::ferror(file) || lineNumber == 0) {
    error = "state file " + name + (lineNumber == 0 ? ": empty" : ": read error");
    return false;
  }
  // The caller's state is changed only here, after every line has been accepted.
  TakeLines(loaded, state);
  return true;
}

bool WriteSimState(std::FILE* file, const SimPartState& state) {
  const SimRegisters& r = state.registers;
  std::fprintf(file, "%s\nREGISTERS %02X %02X %02X %02X %02X %02X %02X %02X\nLOCKED %d\n", kHeader,
               r.mcon, r.rpctl, r.msl, r.crc, r.calib, r.rar, r.rcr, r.rtr, state.locked ? 1 : 0);
  std::fprintf(file, "KEY %02X %02X %02X %02X %02X\n", state.key[0], state.key[1], state.key[2],
               state.key[3], state.key[4]);
  // The header, REGISTERS, LOCKED and KEY lines are checked only through the stream's error flag,
  // which WriteRows tests.
  return WriteRows(file, state);
}

bool LoadSimState(const std::string& path, SimPartState& state, std::string& error) {
  // errno is cleared so the ENOENT test reflects this fopen. A missing file returns true and
  // leaves state untouched.
  errno = 0;
  File file(std::fopen(path.c_str(), "r"));
  if (!file) {
    if (errno == ENOENT) return true;
    error = Failed("cannot read state file", path, errno);
    return false;
  }
  return ReadSimState(file.get(), path, state, error);
}

bool SaveSimState(const std::string& path, const SimPartState& state, std::string& error) {
  // For example, "part.state" is written as "part.state.new" and then renamed over.
  std::string temporary = path + ".new";
  errno = 0;
  File file(std::fopen(temporary.c_str(), "w"));
  if (!file) {
    error = Failed("cannot write state file", temporary, errno);
    return false;
  }
  bool written = WriteSimState(file.get(), state);
  errno = 0;
  // fclose flushes the buffered text, so write errors may only appear here. When no errno was set,
  // for example when only the stream's error flag failed, EIO is reported.
  if (std::fclose(file.release()) != 0 || !written) {
    error = Failed("cannot write state file", temporary, errno != 0 ? errno : EIO);
    std::remove(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = Failed("cannot replace state file", path, errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace zav

namespace zav {

bool SimStateKeeper::Load(SimPart& part, std::string& error) {
  // Starts from the part's current state, so a missing file restores the part unchanged.
  SimPartState state = part.State();
  if (!LoadSimState(path_, state, error)) return false;
  part.RestoreState(state);
  // Recording the generation after the restore means the loaded state is not saved straight back.
  savedGeneration_ = part.StateGeneration();
  return true;
}

bool SimStateKeeper::SaveIfChanged(const SimPart& part, std::string& error) {
  if (part.StateGeneration() == savedGeneration_ || !part.BetweenCommands()) return true;
  // The generation is recorded before saving, so a failed save is retried only after the
  // generation moves again.
  savedGeneration_ = part.StateGeneration();
  return SaveSimState(path_, part.State(), error);
}

}  // namespace zav
