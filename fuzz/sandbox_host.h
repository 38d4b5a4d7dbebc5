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

// Plain names in the current folder only: no folder part, no drive, no
// leading dot. Anything else fails as a missing file, and the current folder
// cannot be changed. Child programs are never run (the fake host only records
// them).
class SandboxHost : public FakeHost {
 public:
  std::FILE* OpenFile(const std::string& name, const char* mode, FileOpenStatus& status) override;
  FileOpenStatus ChangeDirectory(const std::string& path) override;
  DirectoryListing FindEntries(const std::string& pattern) override;

  // Whether `name` stays inside the scratch folder.
  static bool IsPlainName(const std::string& name);
};

}  // namespace zav::fuzzing
