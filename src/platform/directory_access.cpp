/*
 * Maps DOS paths onto host paths and runs chdir, getcwd and whole-directory scans on them, turning
 * errno values into FileOpenStatus with the critical flag from IsCriticalErrno.
 * FindDirectoryEntries splits the pattern at its last slash and resolves the directory part
 * ignoring case, without expanding wildcards there. It then reads every entry, drops hidden names
 * and the root's dot entries, keeps those the last component matches, and sorts the result.
 */
#include "platform/directory_access.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>

#include "platform/dos_wildcard.h"
#include "platform/file_access.h"

namespace zav {

namespace {

// Error 0 yields a non-critical status, which callers read as success.
FileOpenStatus StatusOf(int error) {
  FileOpenStatus status;
  status.error = error;
  status.critical = error != 0 && IsCriticalErrno(error);
  return status;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// stat follows links, so a link to a directory counts as a directory; an entry that stat cannot
// read counts as a file.
bool IsDirectoryAt(const std::string& directory, const char* name) {
  struct stat info {};
  std::string path = directory + "/" + name;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRoot(const std::string& directory) {
  char resolved[4096];
  // realpath resolves links and "..", so "/tmp/.." is recognised as the root; a failure counts as
  // not the root, leaving "." and ".." listed.
  return ::realpath(directory.c_str(), resolved) != nullptr && std::string(resolved) == "/";
}

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "." and ".." first, as DOS kept them at the head of a directory; the rest
// by name regardless of case, since this host's directory order means
// nothing to the user.
bool ListedBefore(const DirectoryEntry& a, const DirectoryEntry& b) {
  auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
  if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
  std::string lowerA = Lowered(a.name), lowerB = Lowered(b.name);
  // Names equal ignoring case fall back to a byte comparison, so "Readme" sorts before "readme"
  // and the order stays strict.
  return lowerA != lowerB ? lowerA < lowerB : a.name < b.name;
}

bool IsHidden(const std::string& name) {
  return name[0] == '.' && name != "." && name != "..";
}

}  // namespace

std::string DosPathToHost(const std::string& path) {
  std::string host = path;
  std::replace(host.begin(), host.end(), '\\', '/');
  // A drive is taken only when the first character is a letter and the second a colon: "c:\tmp"
  // becomes "/tmp", "a:" becomes ".", and "1:x" is kept.
  if (host.size() >= 2 && host[1] == ':' && std::isalpha(static_cast<unsigned char>(host[0]))) {
    host.erase(0, 2);
    if (host.empty()) return std::string(1, '.');
  }
  return host;
}

FileOpenStatus ChangeDirectoryTo(const std::string& path) {
  std::string host = ResolvePathIgnoringCase(DosPathToHost(path));
  // Only an empty path gives an empty resolution; it is reported as ENOENT without calling chdir.
  if (host.empty()) return StatusOf(ENOENT);
  return StatusOf(::chdir(host.c_str()) == 0 ? 0 : errno);
}

std::string CurrentDirectoryPath() {
  // The buffer starts at 256 bytes and doubles while getcwd reports ERANGE; it is then cut at the
  // terminating zero.
  std::string path(256, '\0');
  for (;;) {
    if (::getcwd(path.data(), path.size()) != nullptr) {
      path.resize(std::char_traits<char>::length(path.c_str()));
      return path;
    }
    if (errno != ERANGE) return "";
    path.resize(path.size() * 2);
  }
}

DirectoryListing FindDirectoryEntries(const std::string& pattern) {
  std::string host = DosPathToHost(pattern);
  size_t slash = host.rfind('/');
  // "*.txt" searches "." for "*.txt", "/x" searches "/" for "x", and "c:\tmp\*.c" searches "/tmp"
  // for "*.c".
  std::string directory = slash == std::string::npos ? std::string(1, '.')
                          : slash == 0               ? std::string(1, '/')
                                                     : host.substr(0, slash);
  std::string wanted = slash == std::string::npos ? host : host.substr(slash + 1);
  directory = ResolvePathIgnoringCase(directory);

  DirectoryListing listing;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
  if (!dir) {
    listing.status = StatusOf(errno);
    return listing;
  }
  const bool root = IsRoot(directory);
  for (;;) {
    // errno is cleared first so that a null entry with errno 0 means the end; otherwise the error
    // is kept beside the entries found before it.
    errno = 0;
    struct dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      listing.status = StatusOf(errno);
      break;
    }
    std::string name = entry->d_name;
    if (name.empty() || IsHidden(name)) continue;
    if (root && (name == "." || name == "..")) continue;
    if (!MatchesDosPattern(wanted, name)) continue;
    listing.entries.push_back({name, IsDirectoryAt(directory, entry->d_name)});
  }
  std::sort(listing.entries.begin(), listing.entries.end(), ListedBefore);
  return listing;
}

}  // namespace zav
