// The serial line between the host and the simulated part, with its timing
// and its faults.
//
// Principles of operation. Both directions run at 115200 / divisor baud and
// every character takes 11 bit times (start bit, 8 data bits, 2 stop bits), so
// at divisor 1 the line carries 115200 / 11 = 10472.7 characters a second.
// A byte the host writes leaves when the line is free and reaches the part one
// character time later; the part's transmitter sends one byte at a time, as
// soon as the part has one ready and its line is free. A break and its end
// travel in order with the written bytes; DTR acts at once. Times are kept in
// nanoseconds so that character times do not drift; the host sees
// microseconds, rounded up.
//
// Faults of the line itself (lost and garbled bytes) are drawn from a seeded
// generator when a byte arrives, in either direction; the same seed gives the
// same faults. Everything else (silence, slowness, load errors, ...) is the
// part's.
//
// Received bytes (part to host) wait in an inbox and are handed to the
// receiver in order; a receiver that refuses a byte holds the inbox until
// `ResumeDelivery`. The receiver may call `Write` (an XOFF) while it is being
// called. The class is not thread-safe; its owner serializes calls.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "sim/sim_part.h"
#include "sim/sim_random.h"

namespace zav {

class SimLine {
 public:
  using Receiver = std::function<bool(uint8_t)>;

  // A line at divisor 12 (9600 baud) with a part powered up at `nowMicros`.
  SimLine(const SimOptions& options, const SimCalendarTime& clockStart, uint64_t nowMicros);

  SimPart& Part() { return part_; }
  const SimPart& Part() const { return part_; }

  // --- host end ---
  // Queues bytes at host time `nowMicros` (inside RunUntil: at the moment
  // being run, whatever `nowMicros` says).
  void Write(const uint8_t* data, size_t count, uint64_t nowMicros);
  void SetBreak(bool on, uint64_t nowMicros);
  void SetDtr(bool high, uint64_t nowMicros);
  // 1..65535; applies to characters that start from now on.
  void SetDivisor(uint16_t divisor);
  uint16_t Divisor() const { return divisor_; }
  // Host time at which the last written byte (or break change) is through.
  uint64_t SendDoneMicros() const;
  // Nanoseconds one character takes at the current divisor.
  uint64_t CharacterNanos() const { return characterNanos_; }

  // --- running ---
  // Host time of the next thing to happen, or kSimNever.
  // `canDeliver`: a receiver is there to take waiting bytes at once.
  uint64_t NextEventMicros(bool canDeliver) const;
  // Does everything due up to and including `micros`, handing received bytes
  // to `receiver` (may be empty: bytes then wait in the inbox).
  void RunUntil(uint64_t micros, const Receiver& receiver);
  // The receiver has room again.
  void ResumeDelivery() { held_ = false; }
  bool Holding() const { return held_; }
  size_t InboxSize() const { return inbox_.size(); }

 private:
  enum class EventKind { kByte, kBreakOn, kBreakOff, kDtrLow, kDtrHigh };
  struct Event {
    uint64_t nanos;
    EventKind kind;
    uint8_t byte;
  };
  struct InFlight {
    uint64_t arrivalNanos;
    uint8_t byte;
  };

  uint64_t HostNanos(uint64_t nowMicros) const;
  void Queue(Event event);
  uint64_t NextPartStartNanos() const;
  bool Deliverable(const Receiver& receiver) const;
  void DeliverInbox(const Receiver& receiver);
  void RunHostEvent();
  void StartPartByte(uint64_t nanos);
  // Applies the line faults; false when the byte is lost.
  bool Survives(uint8_t& byte);

  SimPart part_;
  SimRandom random_;
  double loseFraction_;
  double garbleFraction_;
  uint16_t divisor_ = 12;
  uint64_t characterNanos_ = 0;
  std::deque<Event> toPart_;        // in time order
  uint64_t hostLineFreeNanos_ = 0;  // host transmitter busy until then
  std::optional<InFlight> toHost_;  // the byte on the wire from the part
  uint64_t partLineFreeNanos_ = 0;
  std::deque<uint8_t> inbox_;
  bool held_ = false;
  bool running_ = false;
  uint64_t runNanos_ = 0;  // the moment being run
};

}  // namespace zav
