// The simulated part's state file: any text is read without harm, a refusal
// says why, and a state that loads is saved and loads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/sim_part.h"
#include "sim/sim_state_file.h"

namespace {

bool SameState(const zav::SimPartState& a, const zav::SimPartState& b) {
  const zav::SimRegisters& r = a.registers;
  const zav::SimRegisters& s = b.registers;
  return a.memory == b.memory && a.locked == b.locked && a.key == b.key && r.mcon == s.mcon &&
         r.rpctl == s.rpctl && r.msl == s.msl && r.crc == s.crc && r.calib == s.calib &&
         r.rar == s.rar && r.rcr == s.rcr && r.rtr == s.rtr;
}

// Reads `text` as a state file; false (with `error`) when it is not one.
bool ReadState(std::string& text, zav::SimPartState& state, std::string& error) {
  // fmemopen refuses an empty buffer: an empty file is one without bytes.
  std::FILE* file =
      text.empty() ? std::fopen("/dev/null", "r") : ::fmemopen(text.data(), text.size(), "r");
  if (file == nullptr) std::abort();
  const bool read = zav::ReadSimState(file, "fuzz.state", state, error);
  std::fclose(file);
  return read;
}

// The text of a saved `state`.
std::string SavedText(const zav::SimPartState& state) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* file = ::open_memstream(&buffer, &size);
  if (file == nullptr) std::abort();
  const bool written = zav::WriteSimState(file, state);
  std::fclose(file);
  std::string text(buffer, size);
  std::free(buffer);
  if (!written) std::abort();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // Kept from one input to the next to spare two 64 KiB memories a run: a
  // read that succeeds sets every field, and only then is a state looked at.
  static zav::SimPartState state;
  static zav::SimPartState reloaded;
  std::string error;
  if (!ReadState(text, state, error)) {
    if (error.empty()) std::abort();  // refused without saying why
    return 0;
  }
  std::string saved = SavedText(state);
  if (!ReadState(saved, reloaded, error) || !SameState(state, reloaded)) std::abort();
  return 0;
}
