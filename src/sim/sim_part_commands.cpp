// The loader's command lines other than the memory ones.
#include <algorithm>
#include <cstdio>

#include "sim/sim_part.h"
#include "sim/sim_text.h"

namespace zav {

namespace {

constexpr const char* kBadArgument = "ERROR: BAD ARGUMENT";

}  // namespace

// letter, handler, fewest and most arguments, refused while locked
const SimPart::Command SimPart::kCommands[] = {
    {'R', &SimPart::ReportRegisters, 0, 0, false},
    {'W', &SimPart::WriteRegister, 1, 2, true},
    {'I', &SimPart::Include, 0, 0, true},
    {'F', &SimPart::Fill, 3, 3, true},
    {'C', &SimPart::ComputeCrc, 2, 2, true},
    {'D', &SimPart::StartDump, 2, 2, true},
    {'L', &SimPart::StartLoad, 0, 0, false},
    {'P', &SimPart::PutPorts, 1, 4, false},
    {'G', &SimPart::GetPorts, 0, 0, false},
    {'K', &SimPart::SetKey, 5, 5, true},
    {'Z', &SimPart::Lock, 0, 0, false},
    {'U', &SimPart::Unlock, 0, 0, false},
    {'M', &SimPart::ToggleModem, 0, 0, true},
    {'N', &SimPart::ArmFreshness, 0, 0, false},
};

const SimPart::Command* SimPart::FindCommand(char letter) const {
  for (const Command& command : kCommands) {
    if (command.letter == letter) return &command;
  }
  return nullptr;
}

// Which lines this model's loader of this version knows at all.
bool SimPart::Supports(char letter) const {
  bool model0 = options_.model == 0;
  switch (letter) {
    case 'C':
      return !(model0 && Version() == 12);
    case 'G':
    case 'P':
      return !model0 || Version() >= 22;
    case 'K':
      return model0;
    case 'I':
    case 'N':
      return !model0;
    case 'M':
      return !model0 && Version() == 1;
    default:
      return true;
  }
}

void SimPart::ExecuteLine(const std::string& line, uint64_t nowMicros) {
  Args words = SimSplitWords(line);
  bool armed = freshnessArmed_;
  freshnessArmed_ = false;
  if (words.empty()) {
    // Only a CR that finds the loader idle stands for break + CR: one that
    // came on the heels of a command line (a line sent with two CRs) is an
    // empty line, answered with the prompt.
    if (options_.bareCrRestarts && !takingPendingInput_) return SignOn(nowMicros);
    return Prompt();
  }
  if (armed && words.size() == 1 && words[0] == "FRESH") return EnterFreshness(nowMicros);
  const Command* command = words[0].size() == 1 ? FindCommand(words[0][0]) : nullptr;
  if (command == nullptr || !Supports(command->letter)) {
    Answer("ERROR: UNKNOWN COMMAND");
    return Prompt();
  }
  Args args(words.begin() + 1, words.end());
  if (args.size() < command->minArgs || args.size() > command->maxArgs) {
    Answer(kBadArgument);
    return Prompt();
  }
  if (command->refusedWhenLocked && state_.locked) {
    Answer("LOCKED");
    return Prompt();
  }
  (this->*command->handler)(args, nowMicros);
}

void SimPart::ReportRegisters(const Args&, uint64_t) {
  const SimRegisters& r = state_.registers;
  char text[96];
  if (state_.locked) {
    std::snprintf(text, sizeof text, "LOCKED");
  } else if (options_.model == 0) {
    std::snprintf(text, sizeof text, "MCON:%02X", r.mcon);
  } else {
    std::snprintf(text, sizeof text,
                  "MCON:%02X RPCTL:%02X MSL:%02X CRC:%02X CALIB:%02X RAR:%02X RCR:%02X RTR:%02X",
                  r.mcon, r.rpctl, r.msl, r.crc, r.calib, r.rar, r.rcr, r.rtr);
  }
  Answer(text);
  Prompt();
}

// "W v" writes MCON on model 0 (its one writable register); the other models
// take "W NAME v".
void SimPart::WriteRegister(const Args& args, uint64_t) {
  SimRegisters& r = state_.registers;
  uint8_t* target = nullptr;
  uint8_t value = 0;
  if (options_.model == 0) {
    if (args.size() == 1) target = &r.mcon;
  } else if (args.size() == 2) {
    const std::pair<const char*, uint8_t*> names[] = {
        {"MCON", &r.mcon},   {"RPCTL", &r.rpctl}, {"MSL", &r.msl}, {"CRC", &r.crc},
        {"CALIB", &r.calib}, {"RAR", &r.rar},     {"RCR", &r.rcr}, {"RTR", &r.rtr}};
    for (const auto& [name, field] : names) {
      if (args[0] == name) target = field;
    }
  }
  if (target == nullptr || !SimParseByteWord(args.back(), value)) {
    Answer(kBadArgument);
    return Prompt();
  }
  *target = value;
  ChangedState();
  Prompt();
}

// Model 0 takes the values of ports 0 up to the last one given ("P v0 v1");
// the other models one port and its value ("P port value").
void SimPart::PutPorts(const Args& args, uint64_t) {
  std::vector<uint8_t> values;
  for (const std::string& word : args) {
    uint8_t value = 0;
    if (!SimParseByteWord(word, value)) {
      values.clear();
      break;
    }
    values.push_back(value);
  }
  bool ok = values.size() == args.size();
  if (ok && options_.model == 0) {
    for (size_t port = 0; port < values.size(); ++port) ports_[port] = values[port];
    return Prompt();
  }
  if (ok && (args.size() != 2 || values[0] > 3)) ok = false;
  if (ok && values[0] == 0 && Version() == 1) {
    Answer("ERROR: PORT 0 IS FIXED");
    return Prompt();
  }
  if (!ok) {
    Answer(kBadArgument);
    return Prompt();
  }
  ports_[values[0]] = values[1];
  Prompt();
}

void SimPart::GetPorts(const Args&, uint64_t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X", ports_[0], ports_[1], ports_[2],
                ports_[3]);
  Answer(text);
  Prompt();
}

void SimPart::SetKey(const Args& args, uint64_t) {
  std::array<uint8_t, 5> key{};
  for (size_t i = 0; i < key.size(); ++i) {
    if (!SimParseByteWord(args[i], key[i])) {
      Answer(kBadArgument);
      return Prompt();
    }
  }
  state_.key = key;
  ChangedState();
  Prompt();
}

void SimPart::Lock(const Args&, uint64_t) {
  state_.locked = true;
  ChangedState();
  Prompt();
}

// Unlocking a locked part erases its memory and key first, so that the lock
// protects what was loaded. On a part that was not locked it changes nothing.
void SimPart::Unlock(const Args&, uint64_t) {
  if (state_.locked) {
    std::fill(state_.memory.begin(), state_.memory.end(), uint8_t{0});
    state_.key = {};
    state_.locked = false;
    ChangedState();
  }
  Prompt();
}

void SimPart::ToggleModem(const Args&, uint64_t) {
  state_.registers.crc ^= 0x02;
  ChangedState();
  Prompt();
}

// "N" only arms freshness mode; the next line must be "FRESH".
void SimPart::ArmFreshness(const Args&, uint64_t) {
  freshnessArmed_ = true;
  Prompt();
}

// The part powers down: no prompt follows, and only a break or a DTR restart
// wakes the loader again.
void SimPart::EnterFreshness(uint64_t) {
  Answer("POWER DOWN TO MAINTAIN FRESHNESS");
  mode_ = Mode::kAsleep;
}

}  // namespace zav
