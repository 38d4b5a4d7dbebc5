// The fake host for fuzzing whole sessions: a session may name any file, so
// files are confined to one scratch folder that is emptied before each run.
#pragma once

#include <string>

#include "support/fake_host.h"

namespace zav::fuzzing {

// Makes a scratch folder under the system's temporary folder, changes into
// it for the life of the process and removes it at exit.
void EnterScratchFolder();

// Empties the scratch folder and puts the example program and its
// configuration (hello.hex, hello.cfg) back.
void ResetScratchFolder();

// Thrown from a wait once a session has used up its work for one input; the
// target catches it around the whole session (RunSandboxed).
struct SessionBudgetSpent {};

// Plain names in the current folder only: no folder part, no drive, no
// leading dot. Anything else fails as a missing file, and the current folder
// cannot be changed. Child programs are never run (the fake host only records
// them). Console output is dropped (a session may print megabytes).
//
// A session is cut short after a fixed number of waits. Virtual time makes
// every wait instant, so an input may ask for hours of work: terminal mode
// listens until a key that piped input never gives, and each full read-out of
// memory moves some 180000 characters through the simulated line. The count
// of waits follows the work done (about one per character on the line), so
// the cut comes at the same point on every run of the same input.
class SandboxHost : public FakeHost {
 public:
  // About a second of work under the sanitizers: a few full read-outs.
  static constexpr uint64_t kMostWaits = 500000;

  using FakeHost::Idle;
  void Idle(uint16_t ticks) override;
  void IdleUntilMicros(uint64_t micros) override;
  void WriteStdout(std::string_view) override {}
  std::FILE* OpenFile(const std::string& name, const char* mode, FileOpenStatus& status) override;
  FileOpenStatus ChangeDirectory(const std::string& path) override;
  DirectoryListing FindEntries(const std::string& pattern) override;

  // Whether `name` stays inside the scratch folder.
  static bool IsPlainName(const std::string& name);

 private:
  // Throws SessionBudgetSpent once, at the first wait past the budget; the
  // waits of the unwinding after it run as usual.
  void CountWait();

  uint64_t waits_ = 0;
};

// Runs the program with no arguments on `host` until it ends or its budget is
// spent.
void RunSandboxed(SandboxHost& host);

}  // namespace zav::fuzzing
