#include "platform/file_access.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace zav {

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` whose name equals `component` ignoring case, or "".
std::string FindIgnoringCase(const std::string& directory, const std::string& component) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return "";
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, component.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

}  // namespace

std::string ResolvePathIgnoringCase(const std::string& name) {
  if (name.empty() || Exists(name)) return name;
  std::string resolved = name[0] == '/' ? "/" : "";
  std::vector<std::string> parts = SplitComponents(name[0] == '/' ? name.substr(1) : name);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string next = part;
    if (!part.empty() && part != "." && part != ".." && !Exists(resolved + part)) {
      std::string match = FindIgnoringCase(resolved.empty() ? "." : resolved, part);
      if (!match.empty()) next = match;
    }
    resolved += next;
    if (i + 1 < parts.size()) resolved += "/";
  }
  return resolved;
}

bool IsCriticalErrno(int error) {
  switch (error) {
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOSPC:
    case EROFS:
    case EDQUOT:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
    case EMEDIUMTYPE:
#endif
      return true;
    default:
      return false;
  }
}

std::FILE* OpenFileResolved(const std::string& name, const char* mode, FileOpenStatus& status) {
  status = FileOpenStatus{};
  // stdio has no text/binary distinction here; drop the DOS-only letters.
  std::string stdioMode;
  for (const char* m = mode; *m; ++m) {
    if (*m != 't') stdioMode += *m;
  }
  // Close-on-exec: a shell started by the DOS command must not inherit the
  // log or a file being read.
  stdioMode += 'e';
  std::FILE* file = std::fopen(ResolvePathIgnoringCase(name).c_str(), stdioMode.c_str());
  if (!file) {
    status.error = errno;
    status.critical = IsCriticalErrno(errno);
    return nullptr;
  }
  // A directory opens for reading here but was never a file to DOS: a read
  // would fail at once and look like an empty file.
  struct stat info;
  if (::fstat(::fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    status.error = EISDIR;
    return nullptr;
  }
  return file;
}

bool ReadTextLine(std::FILE* file, char* buffer, size_t capacity) {
  if (capacity == 0) return false;
  size_t n = 0;
  while (n + 1 < capacity) {
    int c = std::fgetc(file);
    if (c == EOF) break;
    if (c == 0x1A) {
      // DOS text mode: ^Z ends the file; later reads see the end too. A
      // stream that cannot seek (a pipe) is read to its end instead.
      if (std::fseek(file, 0, SEEK_END) != 0) {
        while (std::fgetc(file) != EOF) {
        }
      }
      break;
    }
    if (c == '\r') continue;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return n > 0;
}

bool IsReplaceableFile(const std::string& name) {
  struct stat info {};
  if (stat(ResolvePathIgnoringCase(name).c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

bool ReplaceFile(const std::string& from, const std::string& to) {
  return std::rename(ResolvePathIgnoringCase(from).c_str(), ResolvePathIgnoringCase(to).c_str()) ==
         0;
}

}  // namespace zav
