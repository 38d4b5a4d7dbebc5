// PROGRAM against the simulated part in virtual time: the example program is
// copied into the test's own folder, so the configuration files PROGRAM reads
// and writes live there too.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program/program_command.h"
#include "support/sim_part_fixture.h"

namespace zav::testing {

class ProgramTest : public SimPartTest {
 protected:
  // The example program's path in the test folder.
  std::string Hex() {
    const std::string path = PathOf("hello.hex");
    if (!std::filesystem::exists(path)) {
      std::filesystem::copy_file(std::string(ZAV_SOURCE_DIR) + "/examples/hello.hex", path);
    }
    return path;
  }
  std::string Config() const { return PathOf("hello.cfg"); }
  void WriteConfig(const std::string& text) { WriteFile("hello.cfg", text); }
  std::string ReadConfig() const { return ReadFile("hello.cfg"); }
  bool ConfigExists() const { return std::filesystem::exists(Config()); }

  // "program <arguments>" after the target preparation.
  int Program(const std::string& arguments) {
    return RunForgettingPreparation("program " + arguments, ProgramCommand);
  }

  // The lines of the example file, as LOAD sends them after its "L".
  Lines HexLines() { return SplitLines(ReadPath(Hex())); }

  // The "D" requests among `lines`.
  static size_t CountReads(const Lines& lines) {
    size_t reads = 0;
    for (const std::string& line : lines) reads += line.rfind("D ", 0) == 0 ? 1 : 0;
    return reads;
  }

  bool PartLocked() {
    return part->Inspect([](SimLine& line) { return line.Part().State().locked; });
  }
};

}  // namespace zav::testing
