/*
 * Programs a part by calling each command's own handler after putting into zav.args the words a
 * user would type. RunProgrammingSequence runs three phases in order: memory setup, key and image
 * load, then verify and lock. It stops at the first phase that gives 0. Every step replaces
 * zav.args, so the hex name and values must come from the caller's string and table, never from
 * earlier arguments.
 */
#include "program/program_sequence.h"

#include <cstdio>

#include "image/load_verify_commands.h"
#include "program/step_arguments.h"
#include "shell/arguments.h"
#include "shell/console.h"
#include "target/device_commands.h"
#include "target/key_command.h"
#include "target/memory_map_commands.h"
#include "target/register_commands.h"

namespace zav {

namespace {

// PROGRAM's own command word stands in argument 0 of the steps.
constexpr const char* kCommandWord = "program";

// The value is copied because NormaliseYesNo rewrites its argument and the table is const; any
// prefix of yes, such as "y", counts.
bool YesIn(const ConfigItem& item) {
  std::string value = item.value;
  return NormaliseYesNo(value) == 1;
}

int16_t SetUpMemory(Zav& zav, const ConfigTable& table) {
  // Unlocking comes first, so MCON, range and partition can then be written.
  ConsoleWrite(zav, "\nUnlocking...");
  SetStepArguments(zav, {kCommandWord});
  if (UnlockCommand(zav) == 0) return ReportStepFailure(zav, "unlock part");

  ConsoleWrite(zav, "\nClearing MCON...");
  SetStepArguments(zav, {kCommandWord, "mcon", "0"});
  if (WriteCommand(zav) == 0) return ReportStepFailure(zav, "set MCON to zero");

  ConsoleWrite(zav, "\nSetting Range...");
  // A range value may hold several words, so it is tokenized rather than passed as one argument.
  SetRangeArguments(zav, table[CONFIG_RANGE].value.c_str());
  if (RangeCommand(zav) == 0) return ReportStepFailure(zav, "set range");

  ConsoleWrite(zav, "\nSetting Partition...");
  SetStepArguments(zav, {kCommandWord, table[CONFIG_PARTITION].value.c_str()});
  if (PartitionCommand(zav) == 0) return ReportStepFailure(zav, "set partition");
  return 1;
}

int16_t LoadImage(Zav& zav, const ConfigTable& table, const std::string& hexName) {
  if (zav.target.partModel == 0 &&
      MatchAbbreviation(table[CONFIG_ENCRYPTION].value.c_str(), "yes", 1)) {
    ConsoleWrite(zav, "\nSetting Password...");
    // The key is loaded before the image, and only on model-0 parts whose encryption value begins
    // with at least one letter of yes.
    SetKeyArguments(zav, table[CONFIG_KEY].value.c_str());
    if (KeyCommand(zav) == 0) return ReportStepFailure(zav, "set password");
  }
  ConsoleWrite(zav, "\nLoading...");
  SetStepArguments(zav, {kCommandWord, hexName.c_str()});
  if (LoadCommand(zav) == 0) return ReportStepFailure(zav, "load the hex file");
  return 1;
}

int16_t CheckAndLock(Zav& zav, const ConfigTable& table, const std::string& hexName) {
  if (YesIn(table[CONFIG_VERIFY])) {
    ConsoleWrite(zav, "\nVerifying...");
    SetStepArguments(zav, {kCommandWord, hexName.c_str()});
    // VERIFY runs silently when its command word begins with "p".
    if (zav.args.tokens[0] != nullptr) const_cast<char*>(zav.args.tokens[0])[0] = 'p';
    // Verify and lock failures give their own messages instead of ReportStepFailure's wording.
    if (VerifyCommand(zav) == 0) {
      ConsoleWrite(zav, "\n   Target part didn't VERIFY.");
      return 0;
    }
  }
  // Locking follows a passed verify, so a part that fails to verify is left unlocked.
  if (YesIn(table[CONFIG_LOCKING])) {
    ConsoleWrite(zav, "\nLocking...");
    SetStepArguments(zav, {kCommandWord});
    if (LockCommand(zav) == 0) {
      ConsoleWrite(zav, "\n   Part didn't LOCK.");
      return 0;
    }
  }
  return 1;
}

}  // namespace

// snprintf cuts text that would overflow the 96-byte buffer; the constant 0 lets callers return
// the call directly.
int16_t ReportStepFailure(Zav& zav, const char* wording) {
  char text[96];
  std::snprintf(text, sizeof text, "\n   Unable to %s in Target Device. Aborting.", wording);
  ConsoleWrite(zav, text);
  return 0;
}

int16_t RunProgrammingSequence(Zav& zav, const ConfigTable& table, const std::string& hexName) {
  if (SetUpMemory(zav, table) == 0) return 0;
  if (LoadImage(zav, table, hexName) == 0) return 0;
  return CheckAndLock(zav, table, hexName);
}

}  // namespace zav
