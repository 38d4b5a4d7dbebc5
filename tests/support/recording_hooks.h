// Target and terminal hooks that record each call, for the tests of the
// layers that call through them.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/zav.h"

namespace zav::testing {

// Each call appends its name (PrepareTarget with the row's name) to `calls`
// and then runs `onCall` with it.
class RecordingTargetHooks : public TargetHooks {
 public:
  bool PrepareTarget(Zav& zav, const CommandEntry& row) override {
    Record(zav, std::string("prepare ") + row.name);
    return prepareAnswer;
  }
  void WritePesBeforeCommand(Zav& zav) override { Record(zav, "pes"); }

  std::vector<std::string> calls;
  bool prepareAnswer = true;
  std::function<void(Zav&, const std::string& call)> onCall;

 private:
  void Record(Zav& zav, const std::string& call) {
    calls.push_back(call);
    if (onCall) onCall(zav, call);
  }
};

// Each call but WriteConsoleText appends its name to `calls` and then runs
// `onCall` with it (which stands in for what terminal mode would do);
// console text goes to `written`.
class RecordingTerminalHooks : public TerminalHooks {
 public:
  void ResumeTerminalMode(Zav& zav) override { Record(zav, "resume"); }
  void WriteConsoleText(Zav&, const char* text) override { written.push_back(text); }
  void SaveCaptureIfOn(Zav& zav) override { Record(zav, "save capture"); }
  int16_t ClearScreen(Zav& zav) override {
    Record(zav, "cls");
    return 1;
  }
  void DrawStatusLine(Zav& zav) override { Record(zav, "status line"); }
  // Answers with `windowLine`.
  bool ReadWindowLine(Zav& zav, char* line, size_t capacity) override {
    Record(zav, "read window line");
    std::snprintf(line, capacity, "%s", windowLine.c_str());
    return true;
  }

  std::vector<std::string> calls;
  std::vector<std::string> written;
  std::string windowLine;
  std::function<void(Zav&, const std::string& call)> onCall;

 private:
  void Record(Zav& zav, const std::string& call) {
    calls.push_back(call);
    if (onCall) onCall(zav, call);
  }
};

// Installs a fresh `Hooks` in `slot` and returns it.
template <typename Hooks, typename Slot>
Hooks& Install(Slot& slot) {
  auto hooks = std::make_unique<Hooks>();
  Hooks& installed = *hooks;
  slot = std::move(hooks);
  return installed;
}

}  // namespace zav::testing
