// The COM port driver: the open port, its receive ring with XON/XOFF flow
// control, sending, breaks and the modem-control lines.
//
// Principles of operation. The device hands each received byte to
// `ReceiveInterrupt` (from its reader thread, or from Host::Idle for the
// simulated part). It stores the byte 7-bit in the ring and sends exactly one
// XOFF when 3072 bytes wait; `RingRead` sends exactly one XON when, after an
// XOFF, the count falls to 10. When the ring is full the byte is refused and
// the device holds it (and everything behind it) until `RingRead` made room,
// so a sender that ignores XOFF loses nothing.
//
// The receive side alone writes `head` and the buffer, the main flow alone
// `tail`; `waiting` is atomic. `RingReset` and the store of a byte hold
// ring.interruptLock, the counterpart of holding the receive interrupt off, so
// the receive side never sees a half-reset ring.
//
// Sent bytes cross the line at 11 bits a character at the port's speed. The
// driver counts every character it queues into port.wireClearMicros, the host
// time at which the line will be clear of them, so that a wait for an answer
// starts when the request has crossed the line, not when the device says it
// has taken it: a pty, a USB adapter's FIFO and a network link all report
// "drained" early. This covers every kind of device, since all sending goes
// through here. A ctrl-break raised while sending discards what the device
// can still recall.
//
// The modem-control outputs live in port.mcr as the UART's bits (01h DTR,
// 02h RTS, 04h OUT1, 08h OUT2) and are pushed to the device whenever they
// change. Sending queues bytes at the device; TimerStart (every reply wait),
// SendBreak, SendInterrupt, ApplyDivisor and the DTR changes let them leave
// first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "context/zav.h"

namespace zav {

inline constexpr uint8_t MCR_DTR = 0x01;
inline constexpr uint8_t MCR_RTS = 0x02;
inline constexpr uint8_t MCR_OUT1 = 0x04;
inline constexpr uint8_t MCR_OUT2 = 0x08;

// Takes over port `number` (1-4) on `device`, closing any open port first;
// applies the port's recorded divisor, DTR (with SetDtr's 5-tick wait) and
// OUT1. Does not empty the ring; bytes the device received before are handed
// over too.
void PortOpen(Zav& zav, uint16_t number, std::unique_ptr<SerialDevice> device);
// Gives the open port back: pending output leaves the host (the device's own
// drain, not the wire time), DTR keeps its level, RTS,
// OUT1 and OUT2 go off, the device is closed. PortSettings are not changed.
// Does nothing when no port is open.
void PortClose(Zav& zav);
// As PortClose, but hands the device back instead of closing it (so that
// re-selecting the same port keeps the same device); nullptr when no port was
// open.
std::unique_ptr<SerialDevice> PortCloseKeepingDevice(Zav& zav);
bool PortIsOpen(const Zav& zav);

// The receive logic, on the device's thread: stores the byte 7-bit and
// returns true; sends XOFF when the count becomes exactly 3072. False when
// 4096 bytes wait: the device keeps the byte until RingRead makes room.
bool ReceiveInterrupt(Zav& zav, uint8_t byte);
// ReceiveInterrupt for a run of bytes: stores as many as there is room for
// (the device keeps the rest) and returns how many; one XOFF when the count
// reaches 3072 on the way.
size_t ReceiveInterruptRun(Zav& zav, const uint8_t* bytes, size_t count);
// The next received byte (0-7Fh), or 0 when the ring is empty. Sends XON when,
// after an XOFF, the count falls to exactly 10.
uint8_t RingRead(Zav& zav);
// Takes every received byte waiting now, at most `capacity`, into `out` in
// order and returns how many it put there. Zero bytes are taken but left out:
// RingRead gives 0 for "nothing received", so no reader ever sees them. Sends
// XON when, after an XOFF, the count has fallen to 10 or below. One call
// costs what RingRead costs for one byte, however many bytes it moves.
size_t RingReadMany(Zav& zav, uint8_t* out, size_t capacity);
// Empties the ring and sets flowOn to 1 (no XON is sent); lets a device that
// held a byte go on.
void RingReset(Zav& zav);

// Lets everything queued leave: the device's own drain, then until the line
// is clear of it (see above). False when there is no port or the device
// failed. Throws CtrlBreak; the rest of the output is then discarded.
bool WaitUntilSent(Zav& zav);

// Drops what the device still holds unsent, as a ctrl-break does: on a UART
// fed byte by byte an abandoned send falls silent at once.
void DiscardUnsent(Zav& zav);

// The characters queued that have not crossed the line yet, by their wire
// time (see above): what a progress shown by the line's pace still awaits.
// None once the device has failed.
uint64_t CharactersOnTheWay(Zav& zav);
// The host time (NowMicros) at which the line will be clear of them.
uint64_t WireClearMicros(const Zav& zav);

// Queues one byte for sending. False when no port is open or the device
// failed (see its Failure()). Throws CtrlBreak when one cut the write short.
bool PortWriteByte(Zav& zav, uint8_t byte);
// Queues each character of `text`, then CR, in one write. False as above.
bool SendLine(Zav& zav, const char* text);
// Sends ctrl-C (03h) and lets it leave, then RingReset. Returns 1.
int16_t SendInterrupt(Zav& zav);
// Lets pending output leave, holds a break for 6 ticks, then RingReset.
void SendBreak(Zav& zav);
// Lets pending output leave, then loads the open port's divisor into the
// device and sets responseTimeoutTicks
// (the divisor when, read as signed 16 bits, it is 8 or more; otherwise 8).
// False when the device refused the speed.
bool ApplyDivisor(Zav& zav);
// Raises DTR (after pending output left) and waits 5 ticks.
void SetDtr(Zav& zav);
// Drops DTR (after pending output left).
void ClearDtr(Zav& zav);
void SetOut1(Zav& zav);
void ClearOut1(Zav& zav);

}  // namespace zav
