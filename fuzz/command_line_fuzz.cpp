// A command line as typed: the tokenizer, the number parsers, the command
// word's abbreviation, the secret mask and the dispatcher's checks, on the
// fake host with no port open. The handlers are stand-ins, so only what
// comes before a command runs is exercised.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "context/zav.h"
#include "shell/arguments.h"
#include "shell/dispatcher.h"
#include "shell/secret_mask.h"
#include "support/fake_host.h"

namespace {

constexpr int16_t kRan = 7;  // what the stand-in handlers return

int16_t StandIn(zav::Zav&) {
  return kRan;
}

std::vector<zav::CommandEntry> StandInTable() {
  std::vector<zav::CommandEntry> rows(zav::CommandTable().begin(), zav::CommandTable().end());
  for (zav::CommandEntry& row : rows) {
    if (row.handler != nullptr) row.handler = StandIn;
  }
  return rows;
}

// Every argument through every parser a handler may apply to it.
void ParseArguments(zav::Zav& zav) {
  for (int i = 0; i <= zav.args.count; ++i) {
    const char* arg = zav.args.Arg(i);
    zav::ParseNumber(zav, arg);
    zav::ParseDecimalLong(arg);
    zav::MatchAbbreviation(arg, "partition", 1);
    zav::MatchAbbreviationToBlank(arg, "partition", 1);
  }
  zav::ParseOnOff(zav, 0);
}

// A KEY line with an argument must never be shown as it was typed.
bool HasSecretArguments(const zav::Zav& zav, int16_t position) {
  if (position < 0) return false;
  return (zav.commandTable[static_cast<size_t>(position)].flags & zav::SECRET_ARGUMENTS) != 0;
}

void CheckSecretMask(const zav::Zav& zav, const std::string& typed, int16_t position) {
  if (!HasSecretArguments(zav, position) || zav.args.count < 1) return;
  if (zav::LineSafeToShow(zav, typed.c_str()).find("********") == std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<zav::CommandEntry> table = StandInTable();
  FuzzedDataProvider input(data, size);
  zav::FakeHost host;
  zav::Zav zav(host);
  zav.commandTable = table;
  zav::BuildFirstLetterIndex(zav);
  zav.shell.terminalMode = input.ConsumeBool() ? 1 : 0;
  zav.shell.dtrOverride = input.ConsumeBool() ? 1 : 0;
  // A port number with no device behind it lets the checks after the port's
  // pass, so that the handlers' stand-ins run.
  zav.port.number = input.ConsumeBool() ? 1 : 0;
  // The lines are logged, so the log must never show a key.
  char* logText = nullptr;
  size_t logSize = 0;
  zav.shell.logStream.reset(::open_memstream(&logText, &logSize));
  zav.shell.logging = 1;

  // The shell hands on lines of at most 200 characters.
  std::string typed = input.ConsumeRandomLengthString(zav::kMaxTokenizedLength);
  typed.resize(std::strlen(typed.c_str()));
  std::string lowered = typed;
  for (char& c : lowered) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;

  std::vector<char> line(lowered.begin(), lowered.end());
  line.resize(zav::kMaxTokenizedLength + 1, '\0');
  const int16_t position = zav::LookupCommand(zav, line.data());
  CheckSecretMask(zav, typed, position);
  ParseArguments(zav);

  line.assign(typed.begin(), typed.end());
  line.resize(zav::kMaxTokenizedLength + 1, '\0');
  const int16_t result = zav::DispatchLine(zav, line.data());
  if (result == kRan && position < 0) std::abort();  // ran a command it did not find
  zav.shell.logStream.reset();
  const bool keyLogged = HasSecretArguments(zav, position) && zav.args.count >= 1 && result == kRan;
  if (keyLogged && std::strstr(logText, "********") == nullptr) std::abort();
  std::free(logText);
  return 0;
}
