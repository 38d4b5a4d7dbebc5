// Opening user-named files as DOS did: names are matched without regard to
// case, component by component, when the exact name does not exist; and
// device-level failures are told apart from ordinary ones.
#pragma once

#include <cstdio>
#include <string>

#include "platform/host.h"

namespace zav {

// The path to use for `name`: the exact name when it exists, else the first
// entry of each directory whose name equals the component ignoring case. For a
// file to be created, the last component is kept as given when no entry
// matches.
std::string ResolvePathIgnoringCase(const std::string& name);

// fopen of the resolved path; `status` tells why it failed. A directory is
// not a file: it fails with EISDIR. Mode letters "t" (DOS text) are dropped.
std::FILE* OpenFileResolved(const std::string& name, const char* mode, FileOpenStatus& status);

// Whether `name` (resolved as OpenFileResolved does) may be written under a
// temporary name and then replaced: it is absent or a regular file. A device
// or a pipe must be written in place.
bool IsReplaceableFile(const std::string& name);

// Puts the finished file `from` in the place of `to` in one step (rename of
// the resolved names). False when that failed; `from` is then left as it is.
bool ReplaceFile(const std::string& from, const std::string& to);

// Whether errno value `error` is a device-level failure (DOS's critical error).
bool IsCriticalErrno(int error);

// Reads one line as DOS text mode did: CR bytes are dropped and 1Ah ends the
// file. At most `capacity`-1 characters; stops after a newline (kept).
// Returns false at the end of the file when nothing was read.
bool ReadTextLine(std::FILE* file, char* buffer, size_t capacity);

}  // namespace zav
