/*
 * Runs both directions as timed events: host writes become time-ordered events in toPart_, the
 * part sends one byte in flight at a time, and arrived bytes wait in inbox_. RunUntil steps
 * runNanos_ through these events up to a limit and applies loss and garbling as each byte arrives.
 * Inside RunUntil, host calls are stamped with the moment being run.
 */
#include "sim/sim_line.h"

#include <algorithm>

namespace zav {

namespace {
constexpr uint64_t kNeverNanos = UINT64_MAX;
constexpr uint64_t kBitsPerCharacter = 11;
constexpr uint64_t kBaseBaud = 115200;

uint64_t MicrosRoundedUp(uint64_t nanos) {
  return nanos == kNeverNanos ? kSimNever : (nanos + 999) / 1000;
}
}  // namespace

SimLine::SimLine(const SimOptions& options, const SimCalendarTime& clockStart, uint64_t nowMicros)
    : part_(options, clockStart, nowMicros),
      random_(options.seed),
      loseFraction_(options.loseFraction),
      garbleFraction_(options.garbleFraction) {
  SetDivisor(12);
}

void SimLine::SetDivisor(uint16_t divisor) {
  divisor_ = std::max<uint16_t>(divisor, 1);
  // Eleven bit times at 115200 / divisor baud, rounded to the nearest nanosecond: divisor 12 gives
  // 1145833 ns, or 1146 µs once rounded up.
  characterNanos_ = (kBitsPerCharacter * 1000000000ull * divisor_ + kBaseBaud / 2) / kBaseBaud;
}

uint64_t SimLine::HostNanos(uint64_t nowMicros) const {
  return running_ ? runNanos_ : nowMicros * 1000;
}

void SimLine::Queue(Event event) {
  auto at = std::upper_bound(toPart_.begin(), toPart_.end(), event.nanos,
                             [](uint64_t nanos, const Event& e) { return nanos < e.nanos; });
  toPart_.insert(at, event);
}

void SimLine::Write(const uint8_t* data, size_t count, uint64_t nowMicros) {
  for (size_t i = 0; i < count; ++i) {
    // Each byte starts when the line is free, and the stored time is its arrival: two bytes
    // written at time 0 at divisor 12 arrive at 1145833 and 2291666 ns.
    uint64_t start = std::max(HostNanos(nowMicros), hostLineFreeNanos_);
    hostLineFreeNanos_ = start + characterNanos_;
    Queue({hostLineFreeNanos_, EventKind::kByte, data[i]});
  }
}

void SimLine::SetBreak(bool on, uint64_t nowMicros) {
  // A break change takes no character time; it only waits for the bytes ahead of it.
  hostLineFreeNanos_ = std::max(HostNanos(nowMicros), hostLineFreeNanos_);
  Queue({hostLineFreeNanos_, on ? EventKind::kBreakOn : EventKind::kBreakOff, 0});
}

void SimLine::SetDtr(bool high, uint64_t nowMicros) {
  Queue({HostNanos(nowMicros), high ? EventKind::kDtrHigh : EventKind::kDtrLow, 0});
}

uint64_t SimLine::SendDoneMicros() const {
  return MicrosRoundedUp(hostLineFreeNanos_);
}

uint64_t SimLine::NextPartStartNanos() const {
  // Only one part byte is on the wire at a time.
  if (toHost_) return kNeverNanos;
  uint64_t ready = part_.OutputReadyMicros();
  if (ready == kSimNever) return kNeverNanos;
  return std::max(ready * 1000, partLineFreeNanos_);
}

uint64_t SimLine::NextEventMicros(bool canDeliver) const {
  // Waiting inbox bytes make the moment being run due now.
  if (canDeliver && !held_ && !inbox_.empty()) return runNanos_ / 1000;
  uint64_t next = toHost_ ? toHost_->arrivalNanos : NextPartStartNanos();
  if (!toPart_.empty()) next = std::min(next, toPart_.front().nanos);
  return MicrosRoundedUp(next);
}

void SimLine::RunUntil(uint64_t micros, const Receiver& receiver) {
  const uint64_t limit = micros * 1000;
  running_ = true;
  for (;;) {
    DeliverInbox(receiver);
    uint64_t hostEvent = toPart_.empty() ? kNeverNanos : toPart_.front().nanos;
    uint64_t arrival = toHost_ ? toHost_->arrivalNanos : kNeverNanos;
    uint64_t partStart = NextPartStartNanos();
    uint64_t next = std::min({hostEvent, arrival, partStart});
    if (next == kNeverNanos || next > limit) break;
    // An event already past runs at the current moment, so time never goes back.
    runNanos_ = std::max(runNanos_, next);
    // On equal times, host events go first, then an arrival, then the part's next byte.
    if (hostEvent == next) {
      RunHostEvent();
    } else if (arrival == next) {
      uint8_t byte = toHost_->byte;
      toHost_.reset();
      if (Survives(byte)) inbox_.push_back(byte);
    } else {
      StartPartByte(next);
    }
  }
  running_ = false;
}

void SimLine::RunHostEvent() {
  Event event = toPart_.front();
  toPart_.pop_front();
  uint64_t micros = runNanos_ / 1000;
  switch (event.kind) {
    case EventKind::kByte:
      if (Survives(event.byte)) part_.ReceiveByte(event.byte, micros);
      break;
    case EventKind::kBreakOn:
      part_.SetBreak(true, micros);
      break;
    case EventKind::kBreakOff:
      part_.SetBreak(false, micros);
      break;
    case EventKind::kDtrLow:
      part_.SetDtr(false, micros);
      break;
    case EventKind::kDtrHigh:
      part_.SetDtr(true, micros);
      break;
  }
}

void SimLine::StartPartByte(uint64_t nanos) {
  uint8_t byte = part_.TakeOutputByte(nanos / 1000);
  partLineFreeNanos_ = nanos + characterNanos_;
  toHost_ = InFlight{partLineFreeNanos_, byte};
}

void SimLine::DeliverInbox(const Receiver& receiver) {
  while (receiver && !held_ && !inbox_.empty()) {
    uint8_t byte = inbox_.front();
    // A refused byte stays at the front and is offered again after ResumeDelivery.
    if (!receiver(byte)) {
      held_ = true;
      return;
    }
    inbox_.pop_front();
  }
}

bool SimLine::Survives(uint8_t& byte) {
  if (loseFraction_ > 0 && random_.Fraction() < loseFraction_) return false;
  if (garbleFraction_ > 0 && random_.Fraction() < garbleFraction_) {
    // Flips one of bits 0 to 6; bit 7 is never changed.
    byte = static_cast<uint8_t>(byte ^ (1u << (random_.Next() % 7)));
  }
  return true;
}

}  // namespace zav
