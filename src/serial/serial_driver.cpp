#include "serial/serial_driver.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "context/control_codes.h"
#include "serial/timer_keys.h"

namespace zav {

namespace {

constexpr uint16_t kBreakTicks = 6;
constexpr uint16_t kDtrSettleTicks = 5;
constexpr uint16_t kMinimumTimeoutTicks = 8;

PortSettings& OpenPortSettings(Zav& zav) {
  return zav.portSettings[zav.port.number];
}

void PushModemLines(Zav& zav) {
  if (!zav.port.device) return;
  ModemLines lines;
  lines.dtr = (zav.port.mcr & MCR_DTR) != 0;
  lines.rts = (zav.port.mcr & MCR_RTS) != 0;
  lines.out1 = (zav.port.mcr & MCR_OUT1) != 0;
  lines.out2 = (zav.port.mcr & MCR_OUT2) != 0;
  zav.port.device->SetModemLines(lines);
}

constexpr uint64_t kBaseRate = 115200;
constexpr uint64_t kBitsPerCharacter = 11;  // start, 8 data, 2 stop

// The queued characters cross the line one after another from the later of
// now and the moment the line is clear of what was queued before.
void CountOnWire(Zav& zav, size_t count) {
  const uint64_t micros =
      count * kBitsPerCharacter * zav.port.wireDivisor.load() * 1000000 / kBaseRate;
  const uint64_t now = zav.host.NowMicros();
  uint64_t clear = zav.port.wireClearMicros.load();
  while (!zav.port.wireClearMicros.compare_exchange_weak(clear, std::max(clear, now) + micros)) {
  }
}

// Queues bytes at the device and counts them on the wire. From the receive
// side (XOFF) nothing more: a ctrl-break is for the main flow to raise.
bool QueueBytes(Zav& zav, const uint8_t* data, size_t count) {
  const bool written = zav.port.device->Write(data, count);
  CountOnWire(zav, count);
  return written;
}

// As QueueBytes, on the main flow: a write that a ctrl-break cut short
// raises it.
bool QueueBytesBreakable(Zav& zav, const uint8_t* data, size_t count) {
  const bool written = QueueBytes(zav, data, count);
  if (!written) {
    try {
      zav.host.CheckBreak();
    } catch (const CtrlBreak&) {
      DiscardUnsent(zav);
      throw;
    }
  }
  return written;
}

void DrainOutput(Zav& zav) {
  WaitUntilSent(zav);
}

// The line's break condition for as long as this lives: a ctrl-break that
// abandons the wait must not leave the line held in a break.
class HeldBreak {
 public:
  explicit HeldBreak(Zav& zav) : zav_(zav) {
    if (zav_.port.device) zav_.port.device->SetBreak(true);
  }
  ~HeldBreak() {
    if (zav_.port.device) zav_.port.device->SetBreak(false);
  }
  HeldBreak(const HeldBreak&) = delete;
  HeldBreak& operator=(const HeldBreak&) = delete;

 private:
  Zav& zav_;
};

// Received bytes are 7-bit values.
void StoreSevenBits(uint8_t* to, const uint8_t* from, size_t count) {
  for (size_t i = 0; i < count; ++i) to[i] = from[i] & 0x7F;
}

// Stores as much of a run as there is room for, under one hold of the lock;
// `sendXoff` when the count reached 3072 on the way.
size_t StoreReceivedRun(ReceiveRing& ring, const uint8_t* bytes, size_t count, bool& sendXoff) {
  std::lock_guard<std::mutex> held(ring.interruptLock);
  const uint16_t before = ring.waiting.load();
  const size_t stored = std::min<size_t>(count, kRingSize - before);
  if (stored < count) ring.deviceHeld = true;
  // At most two runs, up to the end of the buffer and from its start; plain
  // loops without a wrap test in them, which the compiler turns into wide
  // moves.
  const size_t first = std::min<size_t>(stored, kRingSize - ring.head);
  StoreSevenBits(ring.buffer.data() + ring.head, bytes, first);
  StoreSevenBits(ring.buffer.data(), bytes + first, stored - first);
  ring.head = static_cast<uint16_t>((ring.head + stored) & kRingMask);
  const uint16_t after =
      static_cast<uint16_t>(ring.waiting.fetch_add(static_cast<uint16_t>(stored)) + stored);
  if (before < kXoffLevel && after >= kXoffLevel) {
    ring.flowOn = 0;
    sendXoff = true;
  }
  return stored;
}

// A device that held a byte because the ring was full may go on once there
// is room again.
void ReleaseHeldDevice(Zav& zav) {
  if (!zav.ring.deviceHeld.load()) return;
  if (zav.ring.waiting.load() > kResumeLevel) return;
  if (zav.ring.deviceHeld.exchange(false) && zav.port.device) zav.port.device->ResumeReceiving();
}

}  // namespace

// A device that cannot recall its bytes keeps the line busy until they have
// crossed.
void DiscardUnsent(Zav& zav) {
  if (zav.port.device && zav.port.device->DiscardOutput()) {
    zav.port.wireClearMicros = zav.host.NowMicros();
  }
}

bool WaitUntilSent(Zav& zav) {
  SerialDevice* device = zav.port.device.get();
  if (!device) return false;
  try {
    const bool drained = device->Drain();
    zav.host.CheckBreak();
    // A failed device sends nothing more; the caller's wait then times out.
    if (!drained && !device->Failure().empty()) return false;
    const uint64_t clear = zav.port.wireClearMicros.load();
    while (zav.host.NowMicros() < clear) zav.host.IdleUntilMicros(clear);
    return drained;
  } catch (const CtrlBreak&) {
    DiscardUnsent(zav);
    throw;
  }
}

uint64_t CharactersOnTheWay(Zav& zav) {
  // A failed device carries nothing more: waiting out its wire time would
  // hold up a transfer that has already lost its line.
  if (!zav.port.device || !zav.port.device->Failure().empty()) return 0;
  const uint64_t now = zav.host.NowMicros();
  const uint64_t clear = zav.port.wireClearMicros.load();
  if (clear <= now) return 0;
  return (clear - now) * kBaseRate / (kBitsPerCharacter * zav.port.wireDivisor.load() * 1000000);
}

uint64_t WireClearMicros(const Zav& zav) {
  return zav.port.wireClearMicros.load();
}

bool PortIsOpen(const Zav& zav) {
  return zav.port.number != 0;
}

void PortOpen(Zav& zav, uint16_t number, std::unique_ptr<SerialDevice> device) {
  if (!device) return;
  PortClose(zav);
  zav.port.number = number;
  zav.port.device = std::move(device);
  zav.port.wireClearMicros = 0;
  // The one place that wakes a waiting Idle for received bytes.
  zav.port.device->StartReceivingRuns([&zav](const uint8_t* bytes, size_t count) {
    size_t stored = ReceiveInterruptRun(zav, bytes, count);
    if (stored > 0) zav.host.Wake();
    return stored;
  });
  // A UART keeps its DTR level while no one drives it; starting from the
  // recorded level spares the target a DTR pulse (which would reset it).
  // OUT1 starts as recorded too, so that a ctrl-break during SetDtr's wait
  // leaves the lines as PortSettings say.
  zav.port.mcr =
      static_cast<uint8_t>((OpenPortSettings(zav).dtr == 1 ? MCR_DTR : 0) |
                           (OpenPortSettings(zav).out1 == 1 ? MCR_OUT1 : 0) | MCR_OUT2 | MCR_RTS);
  PushModemLines(zav);
  ApplyDivisor(zav);
  if (OpenPortSettings(zav).dtr == 1) {
    SetDtr(zav);
  } else {
    ClearDtr(zav);
  }
  if (OpenPortSettings(zav).out1 == 1) {
    SetOut1(zav);
  } else {
    ClearOut1(zav);
  }
}

std::unique_ptr<SerialDevice> PortCloseKeepingDevice(Zav& zav) {
  if (!PortIsOpen(zav)) return nullptr;
  zav.port.device->StopReceiving();
  // A byte held for a full ring stays with the device: offered again if the
  // device is opened again, dropped with it otherwise.
  zav.ring.deviceHeld = false;
  // The device's own drain only: what a pty or a network link took has left
  // this program, and closing need not wait for it to cross the line.
  zav.port.device->Drain();
  zav.port.mcr &= MCR_DTR;
  PushModemLines(zav);
  zav.port.number = 0;
  return std::move(zav.port.device);
}

void PortClose(Zav& zav) {
  PortCloseKeepingDevice(zav).reset();
}

bool ReceiveInterrupt(Zav& zav, uint8_t byte) {
  return ReceiveInterruptRun(zav, &byte, 1) == 1;
}

size_t ReceiveInterruptRun(Zav& zav, const uint8_t* bytes, size_t count) {
  bool sendXoff = false;
  size_t stored = StoreReceivedRun(zav.ring, bytes, count, sendXoff);
  if (sendXoff && zav.port.device) {
    const uint8_t xoff = XOFF;
    QueueBytes(zav, &xoff, 1);
  }
  return stored;
}

uint8_t RingRead(Zav& zav) {
  ReceiveRing& ring = zav.ring;
  ReleaseHeldDevice(zav);
  if (ring.waiting.load() == 0) return 0;
  uint8_t byte = ring.buffer[ring.tail];
  ring.tail = (ring.tail + 1) & kRingMask;
  uint16_t left = --ring.waiting;
  if (ring.flowOn.load() == 0 && left == kXonLevel) {
    PortWriteByte(zav, XON);
    ring.flowOn = 1;
  }
  ReleaseHeldDevice(zav);
  return byte;
}

size_t RingReadMany(Zav& zav, uint8_t* out, size_t capacity) {
  ReceiveRing& ring = zav.ring;
  ReleaseHeldDevice(zav);
  const uint16_t before = ring.waiting.load();
  const size_t taken = std::min<size_t>(before, capacity);
  // At most two runs: up to the end of the buffer, then from its start.
  const size_t first = std::min<size_t>(taken, kRingSize - ring.tail);
  std::memcpy(out, ring.buffer.data() + ring.tail, first);
  std::memcpy(out + first, ring.buffer.data(), taken - first);
  ring.tail = static_cast<uint16_t>((ring.tail + taken) & kRingMask);
  const uint16_t left =
      static_cast<uint16_t>(ring.waiting.fetch_sub(static_cast<uint16_t>(taken)) - taken);
  if (ring.flowOn.load() == 0 && left <= kXonLevel) {
    PortWriteByte(zav, XON);
    ring.flowOn = 1;
  }
  ReleaseHeldDevice(zav);
  return static_cast<size_t>(std::remove(out, out + taken, uint8_t{0}) - out);
}

void RingReset(Zav& zav) {
  {
    std::lock_guard<std::mutex> held(zav.ring.interruptLock);
    zav.ring.waiting = 0;
    zav.ring.tail = 0;
    zav.ring.head = 0;
    zav.ring.flowOn = 1;
  }
  ReleaseHeldDevice(zav);
}

bool PortWriteByte(Zav& zav, uint8_t byte) {
  if (!zav.port.device) return false;
  return QueueBytesBreakable(zav, &byte, 1);
}

bool SendLine(Zav& zav, const char* text) {
  if (!zav.port.device) return false;
  std::string line(text);
  line.push_back('\r');
  return QueueBytesBreakable(zav, reinterpret_cast<const uint8_t*>(line.data()), line.size());
}

int16_t SendInterrupt(Zav& zav) {
  PortWriteByte(zav, CTRL_C);
  // What arrives until the ctrl-C is on the line is thrown away too.
  DrainOutput(zav);
  RingReset(zav);
  return 1;
}

void SendBreak(Zav& zav) {
  DrainOutput(zav);
  {
    HeldBreak held(zav);
    WaitTicks(zav, kBreakTicks);
  }
  RingReset(zav);
}

bool ApplyDivisor(Zav& zav) {
  // Bytes still queued would otherwise leave at the new speed, garbled.
  DrainOutput(zav);
  uint16_t divisor = OpenPortSettings(zav).divisor;
  zav.port.responseTimeoutTicks =
      static_cast<int16_t>(divisor) >= static_cast<int16_t>(kMinimumTimeoutTicks)
          ? divisor
          : kMinimumTimeoutTicks;
  if (!zav.port.device || divisor == 0 || !zav.port.device->SetDivisor(divisor)) return false;
  zav.port.wireDivisor = divisor;
  return true;
}

void SetDtr(Zav& zav) {
  DrainOutput(zav);
  zav.port.mcr |= MCR_DTR;
  OpenPortSettings(zav).dtr = 1;
  PushModemLines(zav);
  WaitTicks(zav, kDtrSettleTicks);
}

void ClearDtr(Zav& zav) {
  DrainOutput(zav);
  zav.port.mcr &= static_cast<uint8_t>(~MCR_DTR);
  OpenPortSettings(zav).dtr = 0;
  PushModemLines(zav);
}

void SetOut1(Zav& zav) {
  zav.port.mcr |= MCR_OUT1;
  OpenPortSettings(zav).out1 = 1;
  PushModemLines(zav);
}

void ClearOut1(Zav& zav) {
  zav.port.mcr &= static_cast<uint8_t>(~MCR_OUT1);
  OpenPortSettings(zav).out1 = 0;
  PushModemLines(zav);
}

}  // namespace zav
