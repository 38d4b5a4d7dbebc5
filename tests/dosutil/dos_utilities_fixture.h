// A Zav on the fake host working in a fresh temporary folder (made current
// for the test and removed afterwards), with recording COM ports.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "serial/serial_fixture.h"
#include "support/temp_folder.h"

namespace zav::testing {

class DosUtilitiesTest : public RecordedPortsTest {
 protected:
  static void Write(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }

  TempFolder folder;
  const std::filesystem::path& root = folder.Root();

 private:
  WorkingFolder inside_{root};
};

// `name` in a DIR column: padded with blanks to 15 characters.
inline std::string Column(const std::string& name) {
  return name + std::string(name.size() < 15 ? 15 - name.size() : 0, ' ');
}

}  // namespace zav::testing
