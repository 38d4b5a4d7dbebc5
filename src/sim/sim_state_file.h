// Keeping the simulated part's memory, registers, lock bit and key in a file
// between runs.
//
// The file is text, one item per line:
//
//   ZAV-SIM-STATE 1
//   REGISTERS 20 01 01 21 80 00 00 00      MCON RPCTL MSL CRC CALIB RAR RCR RTR
//   LOCKED 0
//   KEY 00 00 00 00 00
//   MEMORY 0100 02337A...                  an address and up to 32 bytes
//
// Memory rows that hold only zero bytes are left out. Saving writes a new file
// beside the old one and renames it over, so a crash never leaves half a file.
#pragma once

#include <cstdio>
#include <string>

#include "sim/sim_part.h"

namespace zav {

// Reads a state file's text from `file` (named `name` in messages). True with
// `state` filled; false with `error` set, `state` untouched, when the text is
// not a state or cannot be read.
bool ReadSimState(std::FILE* file, const std::string& name, SimPartState& state,
                  std::string& error);

// Writes `state` to `file` as a state file's text; false when writing failed.
bool WriteSimState(std::FILE* file, const SimPartState& state);

// True with `state` filled when `path` holds a state; true with `state`
// untouched when the file does not exist yet. False with `error` set when the
// file cannot be read or is not a state file.
bool LoadSimState(const std::string& path, SimPartState& state, std::string& error);

// Writes `state` to `path`; false with `error` set when it cannot.
bool SaveSimState(const std::string& path, const SimPartState& state, std::string& error);

}  // namespace zav

namespace zav {

// Keeps a part's state file up to date: loads it at power-up and saves after
// every change that is complete (not in the middle of a load).
class SimStateKeeper {
 public:
  explicit SimStateKeeper(std::string path) : path_(std::move(path)) {}
  // Restores the part from the file (if it exists).
  bool Load(SimPart& part, std::string& error);
  // Saves when the state changed since the last save. False with `error` when
  // saving failed; the next change tries again.
  bool SaveIfChanged(const SimPart& part, std::string& error);

 private:
  std::string path_;
  uint64_t savedGeneration_ = 0;
};

}  // namespace zav
