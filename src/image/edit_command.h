// EDIT: changes target memory, from the command line or byte by byte.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// EDIT [address [data_bytes]]. The address (kept in zav.editAddress between
// commands) must be below rangeEnd. With data bytes on the line, writes their
// low 8 bits from the address on in one record ("   %d bytes modified.") and
// moves editAddress past them. Without, asks for each byte read back from the
// part ("   %04X  %02X:"): Enter keeps it, a number changes it, anything else
// ends; the confirmed bytes are written back in one record per 32 read. Not in
// a script. Returns 1, or 0 for a refused address, an interactive edit in a
// script, or a read-back that failed ("\n Unable to get memory data ").
int16_t EditCommand(Zav& zav);

}  // namespace zav
