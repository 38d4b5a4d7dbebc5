#include "sim/sim_state_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "sim/sim_text.h"

namespace zav {

namespace {

constexpr const char* kHeader = "ZAV-SIM-STATE 1";
constexpr size_t kRowBytes = 32;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::array<uint8_t*, 8> RegisterFields(SimRegisters& r) {
  return {&r.mcon, &r.rpctl, &r.msl, &r.crc, &r.calib, &r.rar, &r.rcr, &r.rtr};
}

// Hex pairs of `text` into `out`, exactly out.size() of them after blanks.
bool ReadBytes(const std::vector<std::string>& words, size_t first, std::vector<uint8_t*> out) {
  if (words.size() != first + out.size()) return false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (words[first + i].size() != 2 || !SimParseByteWord(words[first + i], *out[i])) return false;
  }
  return true;
}

bool ReadMemoryRow(const std::vector<std::string>& words, SimPartState& state) {
  uint16_t address = 0;
  if (words.size() != 3 || !SimParseHexWord(words[1], address)) return false;
  const std::string& hex = words[2];
  if (hex.empty() || hex.size() % 2 != 0 || address + hex.size() / 2 > state.memory.size()) {
    return false;
  }
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = SimHexDigit(hex[i]), low = SimHexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    state.memory[address + i / 2] = static_cast<uint8_t>(high * 16 + low);
  }
  return true;
}

bool ReadLine(const std::vector<std::string>& words, SimPartState& state) {
  if (words.empty()) return true;
  const std::string& item = words[0];
  if (item == "REGISTERS") {
    auto fields = RegisterFields(state.registers);
    return ReadBytes(words, 1, {fields.begin(), fields.end()});
  }
  if (item == "LOCKED") {
    if (words.size() != 2 || (words[1] != "0" && words[1] != "1")) return false;
    state.locked = words[1] == "1";
    return true;
  }
  if (item == "KEY") {
    std::vector<uint8_t*> key;
    for (uint8_t& byte : state.key) key.push_back(&byte);
    return ReadBytes(words, 1, key);
  }
  if (item == "MEMORY") return ReadMemoryRow(words, state);
  return false;
}

std::string Failed(const char* what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

bool WriteRows(std::FILE* file, const SimPartState& state) {
  for (size_t row = 0; row < state.memory.size(); row += kRowBytes) {
    const uint8_t* bytes = &state.memory[row];
    bool zero = true;
    for (size_t i = 0; i < kRowBytes; ++i) zero = zero && bytes[i] == 0;
    if (zero) continue;
    std::fprintf(file, "MEMORY %04zX ", row);
    for (size_t i = 0; i < kRowBytes; ++i) std::fprintf(file, "%02X", bytes[i]);
    std::fputc('\n', file);
  }
  return std::ferror(file) == 0;
}

}  // namespace

bool LoadSimState(const std::string& path, SimPartState& state, std::string& error) {
  errno = 0;
  File file(std::fopen(path.c_str(), "r"));
  if (!file) {
    if (errno == ENOENT) return true;
    error = Failed("cannot read state file", path, errno);
    return false;
  }
  SimPartState loaded;
  char buffer[256];
  int lineNumber = 0;
  while (std::fgets(buffer, sizeof buffer, file.get()) != nullptr) {
    ++lineNumber;
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    bool ok = lineNumber == 1 ? line == kHeader : ReadLine(SimSplitWords(line), loaded);
    if (!ok) {
      error = "state file " + path + ": bad line " + std::to_string(lineNumber);
      return false;
    }
  }
  if (std::ferror(file.get()) || lineNumber == 0) {
    error = "state file " + path + (lineNumber == 0 ? ": empty" : ": read error");
    return false;
  }
  state = loaded;
  return true;
}

bool SaveSimState(const std::string& path, const SimPartState& state, std::string& error) {
  std::string temporary = path + ".new";
  errno = 0;
  File file(std::fopen(temporary.c_str(), "w"));
  if (!file) {
    error = Failed("cannot write state file", temporary, errno);
    return false;
  }
  const SimRegisters& r = state.registers;
  std::fprintf(file.get(), "%s\nREGISTERS %02X %02X %02X %02X %02X %02X %02X %02X\nLOCKED %d\n",
               kHeader, r.mcon, r.rpctl, r.msl, r.crc, r.calib, r.rar, r.rcr, r.rtr,
               state.locked ? 1 : 0);
  std::fprintf(file.get(), "KEY %02X %02X %02X %02X %02X\n", state.key[0], state.key[1],
               state.key[2], state.key[3], state.key[4]);
  bool written = WriteRows(file.get(), state);
  errno = 0;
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
  SimPartState state = part.State();
  if (!LoadSimState(path_, state, error)) return false;
  part.RestoreState(state);
  savedGeneration_ = part.StateGeneration();
  return true;
}

bool SimStateKeeper::SaveIfChanged(const SimPart& part, std::string& error) {
  if (part.StateGeneration() == savedGeneration_ || !part.BetweenCommands()) return true;
  savedGeneration_ = part.StateGeneration();
  return SaveSimState(path_, part.State(), error);
}

}  // namespace zav
