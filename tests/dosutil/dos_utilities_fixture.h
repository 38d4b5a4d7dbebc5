// A Zav on the fake host working in a fresh temporary folder (made current
// for the test and removed afterwards), with recording COM ports.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "serial/serial_fixture.h"

namespace zav::testing {

class DosUtilitiesTest : public RecordedPortsTest {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zav-dos-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root);
  }
  static void Write(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }

  std::filesystem::path root;

 private:
  std::filesystem::path previous_;
};

// `name` in a DIR column: padded with blanks to 15 characters.
inline std::string Column(const std::string& name) {
  return name + std::string(name.size() < 15 ? 15 - name.size() : 0, ' ');
}

}  // namespace zav::testing
