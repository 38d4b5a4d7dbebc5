// A fresh context on the fake host with the program's command table, and
// helpers to dispatch lines and to make files in a private folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_table.h"
#include "context/zav.h"
#include "shell/dispatcher.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"

namespace zav::testing {

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() { UseTable(std::vector<CommandEntry>(CommandTable().begin(), CommandTable().end())); }

  // Replaces the table (tests swap handlers for spies).
  void UseTable(std::vector<CommandEntry> rows) {
    table_ = std::move(rows);
    zav.commandTable = table_;
    BuildFirstLetterIndex(zav);
  }
  CommandEntry& Row(int position) { return table_[static_cast<size_t>(position)]; }

  // Dispatches `line` from a buffer of the size the shell uses.
  int16_t Dispatch(const std::string& line) {
    std::vector<char> buffer(line.begin(), line.end());
    buffer.resize(std::max<size_t>(buffer.size() + 1, 201), '\0');
    return DispatchLine(zav, buffer.data());
  }
  std::string Output() { return host.TakeOutput(); }

  // A file in the test's folder (the path is all lower case, as the
  // dispatcher would make it).
  std::string WriteFile(const std::string& name, const std::string& text) {
    return folder_.Write(name, text);
  }
  std::string Path(const std::string& name) const { return folder_.PathOf(name); }
  static std::string ReadFile(const std::string& path) { return ReadWholeFile(path); }

  FakeHost host;
  Zav zav{host};

 private:
  std::vector<CommandEntry> table_;
  TempFolder folder_;
};

// How often `part` occurs in `text`.
inline size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A handler that shows it ran and returns a result no check returns.
inline int16_t SpyHandler(Zav& zav) {
  zav.host.WriteStdout("<ran>");
  return 7;
}

}  // namespace zav::testing
