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
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// Takes over port `number` (1-4) on `device`, closing any open port first;
// applies the port's recorded divisor, DTR and OUT1. `base` is the address
// the port map lists for it. Does not empty the ring.
void PortOpen(Zav& zav, uint16_t number, uint16_t base, std::unique_ptr<SerialDevice> device);
// Gives the open port back (DTR keeps its level; RTS, OUT1, OUT2 go off).
void PortClose(Zav& zav);
bool PortIsOpen(const Zav& zav);

// The receive logic: false when the ring is full (the device keeps the byte).
bool ReceiveInterrupt(Zav& zav, uint8_t byte);
// The next received byte (0-7Fh), or 0 when the ring is empty.
uint8_t RingRead(Zav& zav);
void RingReset(Zav& zav);

// Sends one byte; returns when it has left the host.
void PortWriteByte(Zav& zav, uint8_t byte);
// Sends each character, then CR.
void SendLine(Zav& zav, const char* text);
// Sends ctrl-C (03h), then RingReset. Returns 1.
int16_t SendInterrupt(Zav& zav);
// Holds a break for 6 ticks, then RingReset.
void SendBreak(Zav& zav);
// Loads the open port's divisor and sets responseTimeoutTicks.
void ApplyDivisor(Zav& zav);
// Raises DTR and waits 5 ticks.
void SetDtr(Zav& zav);
void ClearDtr(Zav& zav);
void SetOut1(Zav& zav);
void ClearOut1(Zav& zav);

}  // namespace zav
