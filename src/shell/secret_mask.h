// Keeping the part's encryption key out of logs and echoes.
//
// KEY's argument is a secret (its row is flagged SECRET_ARGUMENTS). Wherever
// a command line is written out again (the log, the echo of a script line)
// such a line is shown with everything after its command word replaced by a
// fixed run of asterisks.
#pragma once

#include <string>

#include "context/zav.h"

namespace zav {

// `line` with everything after its command word and the separators that
// follow it replaced by "********", keeping a trailing newline:
// "key 0123abcd\n" gives "key ********\n". A line with nothing after its
// command word comes back unchanged.
std::string MaskAfterCommandWord(const char* line);

// `line` as it may be shown or logged: masked as above when its command word
// (in any case) selects a row flagged SECRET_ARGUMENTS, else unchanged.
// Leaves zav.args alone.
std::string LineSafeToShow(const Zav& zav, const char* line);

}  // namespace zav
