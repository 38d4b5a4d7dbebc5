// The simulated part: the loader in its ROM, as a state machine.
//
// Principles of operation. `SimPart` is what sits at the far end of the
// serial line. It is driven by four calls: a byte arrived, the line went into
// or out of break, DTR changed, and "the transmitter is free: give me your
// next byte". Every call carries the time (host microseconds); nothing inside
// reads a clock, so tests drive it in virtual time and zav-sim in real time.
//
// The dialogue, as seen on the line (host lines end in CR, the part's in
// CR LF; the part echoes what is typed in command mode):
//
//   break, CR        ->  "\r\nQZ8301FP LOADER VER 2.2\r\n>"
//   "R" CR           ->  "R\r\nMCON:20 RPCTL:01 MSL:01 CRC:21 CALIB:80 RAR:00 RCR:00 RTR:00\r\n>"
//   "D 0 3" CR       ->  "D 0 3\r\n:0400000002337A004D\r\n:00000001FF\r\n>"
//   "L" CR records   ->  "L\r\n" then, for each bad record, "E:..." "\r\n"; after
//                        the end record ":00000001FF", ">"
//
// Answers are queued as chunks (one per line or per echoed character); a
// chunk becomes sendable at its ready time, which for a command's answer is
// the line's CR plus the answer delay. XOFF stops the part before it starts
// the next chunk, XON lets it go on, so a memory dump pauses between record
// lines. A dump is generated one record at a time as the line takes it, so a
// 64 KiB dump is never held in memory. Bytes that arrive while an answer is
// still going out wait in an input queue and are taken when it is done
// (XON, XOFF and ctrl-C act at once).
//
// A break restarts the dialogue: everything pending is dropped and the next CR
// brings the sign-on. DTR low means the part runs its own program: the loader
// ignores the line until DTR rises, which restarts it with the sign-on.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sim/sim_clock_chip.h"
#include "sim/sim_options.h"

namespace zav {

inline constexpr uint64_t kSimNever = UINT64_MAX;

// What the part keeps through a power cycle when a state file is used.
struct SimPartState {
  std::vector<uint8_t> memory = std::vector<uint8_t>(0x10000, 0);
  SimRegisters registers;
  bool locked = false;
  std::array<uint8_t, 5> key{};
};

class SimPart {
 public:
  // Powers the part up at host time `nowMicros` with the clock chip showing
  // `clockStart`. The loader starts in command mode without a sign-on.
  SimPart(const SimOptions& options, const SimCalendarTime& clockStart, uint64_t nowMicros);

  // --- the line, at the part's end ---
  // A byte arrived from the host.
  void ReceiveByte(uint8_t byte, uint64_t nowMicros);
  // The host put the line into break (`on`) or released it.
  void SetBreak(bool on, uint64_t nowMicros);
  // The host's DTR output changed.
  void SetDtr(bool high, uint64_t nowMicros);
  // The earliest time at which the part will send its next byte, or kSimNever
  // when it has nothing to send or is held by XOFF.
  uint64_t OutputReadyMicros() const;
  // Takes the next byte to send. Only when OutputReadyMicros() <= nowMicros.
  uint8_t TakeOutputByte(uint64_t nowMicros);

  // --- state ---
  const SimPartState& State() const { return state_; }
  void RestoreState(const SimPartState& state);
  // Changes whenever memory, registers, lock or key changed.
  uint64_t StateGeneration() const { return stateGeneration_; }
  // True unless a load ("L") is in progress.
  bool BetweenCommands() const { return mode_ != Mode::kLoad; }
  const std::array<uint8_t, 4>& Ports() const { return ports_; }

 private:
  enum class Mode { kCommand, kLoad, kAwaitCr, kAsleep };
  struct Chunk {
    std::string text;
    uint64_t readyMicros;
  };
  struct Dump {
    bool active = false;
    uint16_t next = 0;
    uint32_t remaining = 0;  // bytes still to send; up to 65536
  };
  using Args = std::vector<std::string>;
  struct Command {
    char letter;
    void (SimPart::*handler)(const Args& args, uint64_t nowMicros);
    uint8_t minArgs;
    uint8_t maxArgs;
    bool refusedWhenLocked;
  };

  // Line discipline (sim_part.cpp).
  bool Listening() const;
  bool Busy() const { return !output_.empty() || dump_.active; }
  void HandleByte(uint8_t byte, uint64_t nowMicros);
  void HandleCommandByte(uint8_t byte, uint64_t nowMicros);
  void HandleLoadByte(uint8_t byte, uint64_t nowMicros);
  void TakePendingInput(uint64_t nowMicros);
  void Interrupt(uint64_t nowMicros);
  void ResetDialogue();
  void SignOn(uint64_t nowMicros);
  void Emit(std::string text, uint64_t readyMicros);
  void Answer(const std::string& line);
  void Prompt();
  void ChangedState() { ++stateGeneration_; }

  // Commands (sim_part_commands.cpp).
  void ExecuteLine(const std::string& line, uint64_t nowMicros);
  const Command* FindCommand(char letter) const;
  bool Supports(char letter) const;
  uint16_t Version() const { return options_.versionMajor * 10 + options_.versionMinor; }
  void ReportRegisters(const Args& args, uint64_t nowMicros);
  void WriteRegister(const Args& args, uint64_t nowMicros);
  void PutPorts(const Args& args, uint64_t nowMicros);
  void GetPorts(const Args& args, uint64_t nowMicros);
  void SetKey(const Args& args, uint64_t nowMicros);
  void Lock(const Args& args, uint64_t nowMicros);
  void Unlock(const Args& args, uint64_t nowMicros);
  void ToggleModem(const Args& args, uint64_t nowMicros);
  void ArmFreshness(const Args& args, uint64_t nowMicros);
  void EnterFreshness(uint64_t nowMicros);

  // Memory (sim_part_memory.cpp).
  bool ClockMapped(uint16_t address) const;
  uint8_t BusRead(uint16_t address, uint64_t nowMicros) const;
  void BusWrite(uint16_t address, uint8_t value, uint64_t nowMicros);
  void Fill(const Args& args, uint64_t nowMicros);
  void ComputeCrc(const Args& args, uint64_t nowMicros);
  void Include(const Args& args, uint64_t nowMicros);
  void StartDump(const Args& args, uint64_t nowMicros);
  void EmitNextDumpLine(uint64_t nowMicros);
  void StartLoad(const Args& args, uint64_t nowMicros);
  void LoadRecord(const std::string& line, uint64_t nowMicros);
  std::string StoreRecord(uint16_t address, const std::vector<uint8_t>& data, uint64_t nowMicros);

  static const Command kCommands[];

  SimOptions options_;
  SimPartState state_;
  SimClockChip clock_;
  std::array<uint8_t, 4> ports_ = {0xFF, 0xFF, 0xFF, 0xFF};
  uint64_t stateGeneration_ = 0;

  Mode mode_ = Mode::kCommand;
  bool dtrHigh_ = true;
  bool breakOn_ = false;
  bool xoff_ = false;
  bool freshnessArmed_ = false;
  std::string line_;
  bool lineOverflow_ = false;
  std::deque<uint8_t> pendingInput_;
  // True while input that waited for the line is being taken.
  bool takingPendingInput_ = false;
  std::deque<Chunk> output_;
  size_t sentOfFront_ = 0;
  Dump dump_;
  uint64_t answerAt_ = 0;  // ready time of the answer being built
};

}  // namespace zav
