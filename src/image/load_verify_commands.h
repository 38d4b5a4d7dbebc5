// LOAD and VERIFY: an Intel HEX file into the part's RAM, and the part's RAM
// compared with the file.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// LOAD file_name. Sends "L", then every data record of the file as this
// program formats it (fresh checksum, upper case), then exactly one end
// record, and waits for the prompt. Lines that are no record are reported
// ("   Bad data in line %d:<%s>\n") and skipped; records whose own checksum
// does not match are reported ("   Bad checksum in line %d\n") and sent all
// the same. Returns 1 when the loader took the load; 0 when the file cannot
// be opened, the prompt never came back (after "   Prompt not seen.
// Connection may have been lost."), the loader's answer reported an error
// ("   Errors during Loading."), a checksum did not match, or the file held
// no data bytes ("   Nothing loaded: no data records in %s\n").
int16_t LoadCommand(Zav& zav);

// VERIFY file_name. Reads each data record of the file back from the part,
// from true records only (see ContinueReadBack), and compares byte by byte,
// listing the differences ("Address CmpVal MemVal\n", then one line each)
// with a pause every tenth ("Enter Q to Stop\n"). Bytes that did not come
// back (see ReadBackLink) are named in a caution line and fail the command;
// when the line went dead (see ReadBackLink) the command ends with
// "   Prompt not seen.  Connection may have been lost.".
// Silent when argument 0 begins with "p" (PROGRAM's call): no listing, and the
// first difference ends the command. Returns 1 when every byte compared was
// equal (printing "   No Verification errors" unless silent); 0 when the file
// cannot be opened, a difference was found, bytes could not be read back, or
// the file held nothing to compare ("   Nothing verified: no data records in
// %s\n").
int16_t VerifyCommand(Zav& zav);

}  // namespace zav
