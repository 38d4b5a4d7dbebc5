/*
 * Confines a fuzzed session to one folder. File opens and directory listings reach FakeHost only
 * for names that cannot leave the current folder. EnterScratchFolder makes that folder under the
 * temporary folder, and ResetScratchFolder refills it with the two example files before each
 * input. The example texts are read from the source tree once, at entry, and kept in memory, so
 * each reset only writes them out. Every idle call counts against the wait budget, and
 * RunSandboxed catches the one throw that ends a session.
 */
#include "sandbox_host.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/run_zav.h"

namespace zav::fuzzing {

namespace {

std::string ReadSourceFile(const char* relative) {
  // A file that cannot be opened gives an empty string, so its example is later written empty
  // instead of entry failing.
  std::ifstream in(std::string(ZAV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ScratchFolder {
  std::filesystem::path path;
  std::string exampleHex;
  std::string exampleConfig;
};

ScratchFolder& Scratch() {
  static ScratchFolder folder;
  return folder;
}

void RemoveScratchFolder() {
  std::error_code ignored;
  // Steps out of the folder before removing it, since it stays the current folder until exit;
  // errors are dropped.
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
  std::filesystem::remove_all(Scratch().path, ignored);
}

}  // namespace

void EnterScratchFolder() {
  ScratchFolder& scratch = Scratch();
  std::string pattern = (std::filesystem::temp_directory_path() / "zav-fuzz-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then names the folder it made.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  scratch.path = pattern;
  scratch.exampleHex = ReadSourceFile("examples/hello.hex");
  scratch.exampleConfig = ReadSourceFile("examples/hello.cfg");
  std::filesystem::current_path(scratch.path);
  std::atexit(RemoveScratchFolder);
}

void ResetScratchFolder() {
  ScratchFolder& scratch = Scratch();
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path)) {
    std::filesystem::remove_all(entry.path());
  }
  std::ofstream(scratch.path / "hello.hex", std::ios::binary) << scratch.exampleHex;
  std::ofstream(scratch.path / "hello.cfg", std::ios::binary) << scratch.exampleConfig;
}

bool SandboxHost::IsPlainName(const std::string& name) {
  if (name.empty() || name[0] == '.') return false;
  for (char c : name) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

std::FILE* SandboxHost::OpenFile(const std::string& name, const char* mode,
                                 FileOpenStatus& status) {
  if (IsPlainName(name)) return FakeHost::OpenFile(name, mode, status);
  status = FileOpenStatus{ENOENT, false};
  return nullptr;
}

FileOpenStatus SandboxHost::ChangeDirectory(const std::string&) {
  return FileOpenStatus{ENOENT, false};
}

DirectoryListing SandboxHost::FindEntries(const std::string& pattern) {
  const bool inside =
      pattern.find_first_of("/\\:") == std::string::npos && pattern.find("..") == std::string::npos;
  if (inside) return FakeHost::FindEntries(pattern);
  return DirectoryListing{};
}

void SandboxHost::CountWait() {
  // With kMostWaits at 500000 the 500001st wait throws; the count keeps rising, so no later wait
  // matches again.
  if (++waits_ == kMostWaits + 1) throw SessionBudgetSpent{};
}

void SandboxHost::Idle(uint16_t ticks) {
  CountWait();
  FakeHost::Idle(ticks);
}

void SandboxHost::IdleUntilMicros(uint64_t micros) {
  CountWait();
  FakeHost::IdleUntilMicros(micros);
}

void RunSandboxed(SandboxHost& host) {
  char name[] = "zav";
  char* argv[] = {name, nullptr};
  try {
    RunZav(host, 1, argv);
  } catch (const SessionBudgetSpent&) {
  }
}

}  // namespace zav::fuzzing
