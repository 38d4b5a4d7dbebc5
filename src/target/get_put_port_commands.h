// GET and PUT_PORT: reading and writing the part's four 8051 ports.
//
// Principles of operation. "G" makes the loader report the four ports; its
// answer is read as two lines (the echo of the command and the report) and
// the second is taken as four hexadecimal numbers of at most two digits:
//   > "G" CR
//   < "G" CR LF "11 22 33 44" CR LF ">"
// Models other than 0 write one port with "P port value". The model-0 loader
// takes the values of all ports up to the one written, in port order, so
// PUT_PORT first reads the report and sends the current values of the lower
// ports with the new one: port 3 to AA after 11 22 33 44 is "P 11 22 33 AA".
#pragma once

#include <array>
#include <cstdint>

#include "context/zav.h"

namespace zav {

using PortValues = std::array<uint8_t, 4>;

// Empties the ring, sends "G" and reads the report into `ports`. False (after
// "   Unable to read ports.", and the line reader's time-out message where one
// occurred) when either line timed out or fewer than four values came.
bool ReadPortReport(Zav& zav, PortValues& ports);

// Reads up to four hexadecimal numbers of at most two digits each, white
// space before each skipped, from the start of `text`. Returns how many.
int ScanPortValues(const char* text, PortValues& ports);

// GET: prints "   Port0:%2.2X  Port1:%2.2X  Port2:%2.2X  Port3:%2.2X".
// Returns 1; -1 when the report cannot be read; 0 on model 0 before loader
// version 2.2 ("   Get Port not supported on this Target Device").
int16_t GetCommand(Zav& zav);

// PUT_PORT port_number value: the low 8 bits of each. Returns 1 once the
// line was sent; 0 for a port above 3 or not converting ("   Port must be 0,
// 1, 2 or 3"), a bad value, port 0 on a version-0.1 part of a model other
// than 0 ("   Unable to alter Port 0 on this Device"), or a model-0 loader
// before 2.2 ("   Put Port not supported on this Target Device"); -1 when the
// model-0 port report cannot be read (nothing is sent).
int16_t PutPortCommand(Zav& zav);

}  // namespace zav
