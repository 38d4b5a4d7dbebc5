// Temporary folders for tests that read and write real files.
//
// A `TempFolder` is a fresh, empty folder of its own under the system's
// temporary folder, with a random lower-case name (parallel test programs
// never share one, and a path typed into the dispatcher keeps its case); it
// is removed with everything in it when the object goes, also when the test
// failed half-way. A `WorkingFolder` makes a folder the current one for its
// lifetime, for code that works relative to the current directory.
#pragma once

#include <filesystem>
#include <string>

namespace zav::testing {

class TempFolder {
 public:
  // Throws std::system_error when no folder can be made.
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // The path of `name` inside the folder (which need not exist yet).
  std::string PathOf(const std::string& name) const;
  // Writes `content` to `name` in the folder, byte for byte; returns its path.
  std::string Write(const std::string& name, const std::string& content) const;
  // The bytes of `name` in the folder; empty when it cannot be read.
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path root_;
};

// The bytes of the file at `path`; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace zav::testing
