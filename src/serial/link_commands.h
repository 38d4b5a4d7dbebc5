// The commands that set up the link: COM, SPEED, RELOAD, DTR, OUT1, PGMODE
// and RUN.
//
// Principles of operation. The commands keep nothing of their own: what they
// set is recorded in the open port's PortSettings (divisor, DTR, OUT1), so a
// port opened again gets its speed and lines back. COM, SPEED and RELOAD read
// decimal numbers (as strtol does: 0 when there are no digits); DTR and OUT1
// take ON, OFF or nothing (toggle).
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// COM n: opens port n (1-4), closing the previous one. Silent on success, 1.
// "   A com port number is required\n" (-1) without an argument,
// "   Unsupported port\n" (-1) for any other number, "   Port does not exist.\n"
// (-2) when nothing stands behind the port (followed, when no ZAV_COMn
// variable names a device, by one line on how to map the port), "   Unable to open %s: %s\n" (-2)
// when the device named for it cannot be opened. On failure the port in use
// stays open and unchanged.
int16_t ComCommand(Zav& zav);
// SPEED baud: divisor 115200 / baud, then a break. 1, or 0 after
// "   Requested speed is not supported.\n" when baud does not divide 115200
// into a divisor of 1 to 65535 or the device refuses the rate (the speed is
// then unchanged).
int16_t SpeedCommand(Zav& zav);
// RELOAD divisor (1-65535), then a break. 1, or 0 after
// "   Requested reload value is not supported.\n" (also when the device
// refuses the rate; the speed is then unchanged).
int16_t ReloadCommand(Zav& zav);
// DTR [ON|OFF]: from on to off acts as RUN, from off to on as PGMODE; otherwise
// nothing (beyond ParseOnOff's message). Returns 1.
int16_t DtrCommand(Zav& zav);
// OUT1 [ON|OFF]: switches OUT1, silently. Returns 1.
int16_t Out1Command(Zav& zav);
// PGMODE: drops DTR, raises it, waits 5 ticks, "   DTR asserted on com %d".
// 0 with "   Not connected" when no port is open, or with the device's
// failure (see ReportFailedDevice) when it failed meanwhile.
int16_t PgmodeCommand(Zav& zav);
// RUN: drops DTR, "   DTR dropped from com %d". 0 with "   Not connected" when
// no port is open, or with the device's failure when it failed meanwhile.
int16_t RunCommand(Zav& zav);

}  // namespace zav
