// The evaluation board's real-time clock chip, as the simulated part shows it
// at 1000h-100Dh while MCON bit 2 is set.
//
// Principles of operation. The chip counts time in an internal counter that
// runs on the clock it is given (host time, passed into every call) while its
// oscillator runs. Its fourteen registers:
//
//   0 hundredths  1 seconds  2 minutes  4 hours  8 day  9 month  0Ah year
//   (packed BCD, two decimal digits per byte; year 00-99 means 2000-2099)
//   9 bit 7:  oscillator off; while set the counter holds its time
//   9 bit 6:  a plain stored bit
//   0Bh bit 7: transfer enable. While set the time registers show the
//             counter live and a write to one of them sets the counter at
//             once. Clearing it freezes a copy of the time registers: reads
//             see the copy, writes change the copy. Setting it again loads
//             the counter from the copy if the copy was written.
//   3, 5, 6, 7, 0Ch, 0Dh and the rest of 0Bh: plain stored bytes.
//
// So a reader clears 0Bh bit 7, reads a consistent time, and sets it again;
// a writer clears it, writes the time, and sets it (as one record of all
// fourteen registers does, register 0Bh coming after the time).
#pragma once

#include <array>
#include <cstdint>

namespace zav {

// A calendar time with a four-digit year.
struct SimCalendarTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class SimClockChip {
 public:
  static constexpr uint8_t kRegisterCount = 14;

  // The chip starts at `start`, running, at host time `nowMicros`.
  SimClockChip(const SimCalendarTime& start, uint64_t nowMicros);

  // Register `reg` (0-0Dh) at host time `nowMicros`.
  uint8_t Read(uint8_t reg, uint64_t nowMicros) const;
  void Write(uint8_t reg, uint8_t value, uint64_t nowMicros);

 private:
  using Image = std::array<uint8_t, kRegisterCount>;
  int64_t CountAt(uint64_t nowMicros) const;
  void SetCount(int64_t count, uint64_t nowMicros);
  void SetOscillator(bool on, uint64_t nowMicros);
  void WriteTime(uint8_t reg, uint8_t value, uint64_t nowMicros);
  void WriteControl(uint8_t value, uint64_t nowMicros);
  bool TransferEnabled() const { return (plain_[0x0B] & 0x80) != 0; }

  int64_t countAtBase_ = 0;  // microseconds since 2000-01-01 00:00 at baseMicros_
  uint64_t baseMicros_ = 0;
  bool running_ = true;
  Image plain_{};   // the registers that are plain stored bytes
  Image frozen_{};  // time registers while transfer is disabled
  bool frozenWritten_ = false;
};

}  // namespace zav
