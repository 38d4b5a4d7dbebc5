#include "program/program_command.h"

#include <cerrno>
#include <string>
#include <utility>

#include "program/config_dialogue.h"
#include "program/config_file.h"
#include "program/config_table.h"
#include "program/program_sequence.h"
#include "shell/arguments.h"
#include "shell/console.h"

namespace zav {

namespace {

struct ProgramRequest {
  std::string hexName;  // PROGRAM's own copy: zav.args is overwritten by the steps
  bool edit = false;
};

bool IsEditSwitch(const char* word) {
  return MatchAbbreviation(word, "/edit", 2) != 0;
}

// Reads the arguments; false (after the message) when they are not usable.
bool ReadRequest(Zav& zav, ProgramRequest& request) {
  if (zav.args.count < 1) {
    ConsoleWrite(zav, "   ERROR: Filename Required.");
    return false;
  }
  if (zav.args.count == 1) {
    request.hexName = zav.args.Arg(1);
  } else if (IsEditSwitch(zav.args.Arg(2))) {
    request.edit = true;
    request.hexName = zav.args.Arg(1);
  } else if (IsEditSwitch(zav.args.Arg(1))) {
    request.edit = true;
    request.hexName = zav.args.Arg(2);
  } else {
    ConsoleWrite(zav, "   ERROR: Invalid argument");
    return false;
  }
  return true;
}

// Whether a failed open means the file is simply not there.
bool IsMissing(const FileOpenStatus& status) {
  return status.error == ENOENT || status.error == ENOTDIR;
}

// Reads the configuration file that is there into `table`; false (after the
// messages) when any line was faulty.
bool ReadExistingConfig(Zav& zav, UniqueFile file, const std::string& name, ConfigTable& table) {
  zav.host.WriteStdout("in exist\n");
  if (ReadConfigFile(zav, file.get(), name.c_str(), table)) return true;
  ConsoleWrite(zav, "   Errors detected in Config file. Part NOT programmed.");
  return false;
}

void ShowContents(Zav& zav, const ConfigTable& table, size_t items) {
  ConsoleWrite(zav, "\nConfiguration Contents:\n");
  for (size_t i = 0; i < items; ++i) {
    ConsolePrintf(zav, "   %s:  %s\n", table[i].keyword, ShownValue(table[i]).c_str());
  }
}

// Makes sure the configuration in `table` is complete: read, asked for, and
// saved when asked for. False when PROGRAM must stop.
bool SettleConfiguration(Zav& zav, const ProgramRequest& request, ConfigTable& table) {
  const std::string configName = ConfigFileName(request.hexName);
  FileOpenStatus status;
  UniqueFile file(zav.host.OpenFile(configName, "r", status));
  // A file that is there but cannot be read must not be made anew over the
  // user's settings.
  if (!file && !IsMissing(status)) {
    ConsolePrintf(zav, "   Unable to open file: %s\n", configName.c_str());
    return false;
  }
  if (!file && zav.shell.scriptRunning == 1) {
    ConsoleWrite(zav, "   ERROR: Can not create configuration file from a script.");
    return false;
  }
  const bool existed = file != nullptr;
  if (existed && !ReadExistingConfig(zav, std::move(file), configName, table)) return false;
  ApplyDefaults(table);
  const size_t items = ItemsInUse(zav.target.partModel);
  if (!existed || request.edit) {
    if (!RunConfigDialogue(zav, table, items)) {
      ConsoleWrite(zav, "\n   Input ended: configuration not saved. Part NOT programmed.");
      return false;
    }
    // A file that could not be written has been reported; the part is still
    // programmed with what was answered.
    WriteConfigFile(zav, configName, table, items);
  }
  ShowContents(zav, table, items);
  return true;
}

}  // namespace

int16_t ProgramCommand(Zav& zav) {
  ConfigTable table = MakeConfigTable();
  ProgramRequest request;
  if (!ReadRequest(zav, request)) return 0;
  if (zav.shell.scriptRunning == 1 && request.edit) {
    ConsoleWrite(zav, "   ERROR: Can not edit configuration file from a script.");
    return 0;
  }
  if (!OpenFileChecked(zav, request.hexName.c_str(), "r")) return 0;
  if (!SettleConfiguration(zav, request, table)) return 0;
  return RunProgrammingSequence(zav, table, request.hexName);
}

}  // namespace zav
