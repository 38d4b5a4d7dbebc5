// Matching directory entry names against DOS wildcard patterns.
//
// Principles of operation. DOS split every name into a base and an extension
// at the dot and matched the two parts separately, so "*.*" finds every name
// (an extension-less one too, whose extension is empty), "prog.*" finds
// "prog" and "prog.hex", and a pattern without a dot finds only names without
// an extension. Here a name is split at its last dot. Within a part, "*"
// matches any run of characters and "?" one character, or nothing at the end
// of the part (DOS padded names with blanks that "?" also matched). Letters
// are compared without regard to case, as on DOS. The entries "." and ".."
// are not split: they match "." and ".." themselves and any pattern whose
// base is all wildcards.
#pragma once

#include <string_view>

namespace zav {

// Whether `name` (one directory entry, no separators) matches `pattern`.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

}  // namespace zav
