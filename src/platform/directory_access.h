// Directories as DOS offered them: change and read the current directory,
// and find the entries of one directory that match a wildcard pattern.
//
// Principles of operation. Users type DOS paths: "\" separates components
// as "/" does, and a leading drive "x:" names the one file system there is,
// so it is dropped ("c:\tmp" is "/tmp", "a:" the current directory). Each
// component is matched without regard to case when the exact name does not
// exist (`ResolvePathIgnoringCase`).
//
// A search reads the whole directory at once: the entries that DOS's find
// first/find next would have given, in name order, "." and ".." first, and
// whatever went wrong after the last of them. Names starting with "." count
// as hidden and are never found, except "." and "..", which every directory
// but the root lists. Only directories and other entries (files) are told
// apart; an entry that is a link counts as what it points to.
#pragma once

#include <string>

#include "platform/host.h"

namespace zav {

// A DOS path as a path of this host: "\" becomes "/", a leading "x:" goes,
// and what is left of "x:" alone is ".".
std::string DosPathToHost(const std::string& path);

// chdir to the DOS path; `error` 0 on success.
FileOpenStatus ChangeDirectoryTo(const std::string& path);

// The current directory as a full path, or "" when it cannot be read.
std::string CurrentDirectoryPath();

// The entries matching `pattern`: a DOS path whose last component may hold
// "*" and "?". A directory that does not exist, or cannot be read, gives no
// entries and an ordinary error; a device-level failure is critical.
DirectoryListing FindDirectoryEntries(const std::string& pattern);

}  // namespace zav
