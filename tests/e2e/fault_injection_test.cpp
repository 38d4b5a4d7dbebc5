// The built program against a simulated part whose line misbehaves: every
// transfer command under every fault the simulated part can show, and a
// zav-sim killed in the middle of a transfer.
//
// Each case runs zav with COM1 mapped to the faulty part and COM2 to the same
// part (one state file) on a sound line: the command under test, then STATUS
// on the faulty line (the next command must behave), then COM 2 and STATUS
// (the part must be reachable again). Every command has a hard time limit.
// The command is judged against the truth, read from the part's state file
// and the files left behind:
//   done     it worked and said so
//   refused  it did not work and said so with one of the program's messages
// and anything else fails the case: FALSE SUCCESS (success claimed for work
// that did not happen, a lock set on an image that did not load or verify, a
// half-written file under the name asked for), NO MESSAGE, HANG.
//
// ZAV_FAULT_TABLE=FILE appends each case's row (case, outcome, seconds,
// message) to FILE, so that a run of the whole table can be printed:
//   ZAV_FAULT_TABLE=/tmp/faults.md ctest --test-dir build -R Fault -j2
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/zav_process.h"
#include "sim/sim_crc16.h"
#include "sim/sim_part.h"
#include "sim/sim_state_file.h"
#include "support/temp_folder.h"

namespace {

using zav::testing::NowMillis;
using zav::testing::TempFolder;
using zav::testing::ZavProcess;
using zav::testing::ZavSimProcess;

constexpr char kPrompt[] = "\nzav> ";
constexpr uint32_t kImageBytes = 512;
constexpr uint16_t kFlawAddress = 0x123;  // where VERIFY's part differs from the file

struct LineFault {
  const char* name;
  const char* options;  // sim options, "" for a sound line
};

// Slow answers: 350 ms is past the 5-tick wait of the short commands but
// within the wake-up's 8 ticks at 115200 baud; 1 s is past every wait.
constexpr LineFault kFaults[] = {
    {"sound", ""},
    {"lose 1%", "lose=0.01"},
    {"garble 1% seed 1", "garble=0.01,seed=1"},
    {"garble 1% seed 2", "garble=0.01,seed=2"},
    {"garble 1% seed 3", "garble=0.01,seed=3"},
    {"slow 350ms", "slow=350ms"},
    {"slow 1s", "slow=1s"},
    {"silent", "silent"},
    {"loaderror", "loaderror"},
    {"ignorexoff", "ignorexoff"},
    {"locked", "locked"},
    {"nomarker", "nomarker"},
};

enum class Work { kLoad, kVerify, kDump, kCrc, kProgram, kTimeRead };

// What the part holds before the command.
enum class PartStart { kBlank, kImage, kImageWithFlaw };

struct FaultCommand {
  const char* name;
  Work work;
  const char* line;
  PartStart start;
  int limitSeconds;  // the command's time-outs with room to spare
};

constexpr FaultCommand kCommands[] = {
    {"LOAD", Work::kLoad, "load image.hex", PartStart::kBlank, 30},
    {"VERIFY", Work::kVerify, "verify image.hex", PartStart::kImageWithFlaw, 90},
    {"DUMP", Work::kDump, "dump 0 1ff >out.hex", PartStart::kImage, 60},
    {"CRC", Work::kCrc, "crc 0 1ff", PartStart::kImage, 30},
    {"PROGRAM", Work::kProgram, "program image.hex", PartStart::kBlank, 120},
    {"TIME", Work::kTimeRead, "time read", PartStart::kBlank, 30},
};

// Texts by which the program reports that something did not work.
const char* const kFailureMessages[] = {
    "Unable to communicate with target device.",
    "Prompt not seen.  Connection may have been lost.",
    "Time out delay from Target Device",
    "Errors during Loading.",
    "Part is locked.",
    "Unable to get memory data",
    "Unable to calculate CRC value",
    "Target part didn't VERIFY.",
    "Part didn't LOCK.",
    "in Target Device. Aborting.",
    "<CAUTION: Compares at addresses",
    "Unable to write to file",
    "device failed:",
    "Unable to read registers.",
    "address is greater than the current range.",
};

enum class Outcome { kDone, kRefused, kFalseSuccess, kNoMessage, kHang };

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDone:
      return "done";
    case Outcome::kRefused:
      return "refused";
    case Outcome::kFalseSuccess:
      return "FALSE SUCCESS";
    case Outcome::kNoMessage:
      return "NO MESSAGE";
    case Outcome::kHang:
      return "HANG";
  }
  return "?";
}

void PrintTo(Outcome outcome, std::ostream* out) {
  *out << OutcomeName(outcome);
}

struct Verdict {
  Outcome outcome;
  std::string why;  // for a false success: what was wrong
};

// The first failure message in `text` (by position), or "".
std::string FirstFailureMessage(const std::string& text) {
  size_t best = std::string::npos;
  std::string found;
  for (const char* message : kFailureMessages) {
    size_t at = text.find(message);
    if (at < best) {
      best = at;
      found = message;
    }
  }
  return found;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool HexDigitsAfterColon(const std::string& line) {
  return std::all_of(line.begin() + 1, line.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// The image as bytes from address 0, read from an Intel HEX text; nullopt when
// a line is not a sound record or the end record is missing.
std::optional<std::map<uint16_t, uint8_t>> ParseHexText(const std::string& text) {
  std::map<uint16_t, uint8_t> bytes;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;  // cut off in a line
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 11 || line[0] != ':') return std::nullopt;
    if (line.size() % 2 == 0 || !HexDigitsAfterColon(line)) return std::nullopt;
    std::vector<unsigned> cells;
    for (size_t i = 1; i + 1 < line.size(); i += 2) {
      cells.push_back(static_cast<unsigned>(std::strtoul(line.substr(i, 2).c_str(), nullptr, 16)));
    }
    unsigned sum = 0;
    for (unsigned cell : cells) sum += cell;
    if ((sum & 0xFF) != 0 || cells.size() != cells[0] + 5u) return std::nullopt;
    if (cells[3] == 1) return bytes;
    const unsigned address = cells[1] << 8 | cells[2];
    for (unsigned i = 0; i < cells[0]; ++i)
      bytes[static_cast<uint16_t>(address + i)] = cells[4 + i] & 0xFF;
  }
  return std::nullopt;
}

std::vector<uint8_t> ImageBytes(const TempFolder& folder) {
  auto parsed = ParseHexText(folder.Read("image.hex"));
  std::vector<uint8_t> image;
  if (!parsed) return image;
  for (const auto& [address, byte] : *parsed) image.push_back(byte);
  return image;
}

struct CaseRun {
  std::vector<std::string> segments;  // the output of each command line
  std::vector<int64_t> millis;        // how long each took
  size_t finished = 0;                // command lines that came back to the prompt
  zav::SimPartState part;             // the part afterwards
};

// The parts of `output` between prompts: [0] the banner, [i] command line i's.
std::vector<std::string> SplitAtPrompts(const std::string& output) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (size_t next; (next = output.find(kPrompt, at)) != std::string::npos; at = next + 6) {
    parts.push_back(output.substr(at, next - at));
  }
  parts.push_back(output.substr(at));
  return parts;
}

struct CommandLine {
  std::string text;
  int limitSeconds;
};

// Runs `lines` in zav in `folder` with `environment`; each line gets its own
// time limit, and a line that passes it ends the run.
CaseRun RunLines(const std::string& environment, const TempFolder& folder,
                 const std::vector<CommandLine>& lines) {
  CaseRun run;
  ZavProcess zav(environment, folder.Root().string());
  if (!zav.Started()) return run;
  std::string input;
  for (const CommandLine& line : lines) input += line.text + "\n";
  zav.Send(input + "exit\n");
  zav.AwaitCount(kPrompt, 1, 10000);
  for (const CommandLine& line : lines) {
    const int64_t start = NowMillis();
    if (!zav.AwaitCount(kPrompt, run.finished + 2, line.limitSeconds * 1000)) break;
    run.millis.push_back(NowMillis() - start);
    ++run.finished;
  }
  zav.Wait(run.finished == lines.size() ? 10000 : 0);
  run.segments = SplitAtPrompts(zav.Output());
  run.segments.erase(run.segments.begin());  // the banner
  run.segments.resize(lines.size());
  return run;
}

zav::SimPartState StartingPart(const LineFault& fault, PartStart start,
                               const std::vector<uint8_t>& image) {
  zav::SimPartState part;
  part.locked = std::string(fault.options) == "locked";
  if (start == PartStart::kBlank) return part;
  std::copy(image.begin(), image.end(), part.memory.begin());
  if (start == PartStart::kImageWithFlaw) part.memory[kFlawAddress] ^= 0x5A;
  return part;
}

bool ImageLoaded(const zav::SimPartState& part, const std::vector<uint8_t>& image) {
  return std::equal(image.begin(), image.end(), part.memory.begin());
}

uint16_t ExpectedCrc(const zav::SimPartState& part) {
  uint16_t crc = zav::kSimCrcInitial;
  for (uint32_t i = 0; i < kImageBytes; ++i) crc = zav::SimCrc16Step(crc, part.memory[i]);
  return crc;
}

// Seconds of the day on the line that follows `label` ("m/d/y hh:mm:ss.h").
std::optional<int> ClockSeconds(const std::string& text, const std::string& label) {
  size_t at = text.find(label);
  if (at == std::string::npos) return std::nullopt;
  int month, day, year, hour, minute, second;
  if (std::sscanf(text.c_str() + at + label.size(), " %d/%d/%d %d:%d:%d", &month, &day, &year,
                  &hour, &minute, &second) != 6) {
    return std::nullopt;
  }
  return (hour * 60 + minute) * 60 + second;
}

// Judges what the command did (its output `said`) against the truth.
Verdict Judge(const FaultCommand& command, const std::string& said, const TempFolder& folder,
              const zav::SimPartState& part, const std::vector<uint8_t>& image, bool lockedBefore) {
  const bool failureSaid = !FirstFailureMessage(said).empty();
  auto refusedOr = [&](const char* silentWhy) {
    return failureSaid ? Verdict{Outcome::kRefused, ""} : Verdict{Outcome::kNoMessage, silentWhy};
  };
  switch (command.work) {
    case Work::kLoad:
      if (ImageLoaded(part, image)) return {Outcome::kDone, ""};
      if (failureSaid) return {Outcome::kRefused, ""};
      return {Outcome::kFalseSuccess, "no failure reported, image not in the part"};
    case Work::kVerify: {
      char flaw[16];
      std::snprintf(flaw, sizeof flaw, " %4.4XH", kFlawAddress);
      if (Contains(said, "No Verification errors")) {
        return {Outcome::kFalseSuccess, "no errors reported for a part that differs"};
      }
      if (Contains(said, flaw) && !failureSaid) return {Outcome::kDone, ""};
      return refusedOr("neither the difference nor a failure reported");
    }
    case Work::kDump: {
      if (!std::filesystem::exists(folder.PathOf("out.hex"))) return refusedOr("no file, no word");
      auto dumped = ParseHexText(folder.Read("out.hex"));
      bool whole = dumped && dumped->size() == kImageBytes;
      for (uint32_t i = 0; whole && i < kImageBytes; ++i) {
        whole = dumped->count(static_cast<uint16_t>(i)) &&
                dumped->at(static_cast<uint16_t>(i)) == part.memory[i];
      }
      if (whole) return {Outcome::kDone, ""};
      return {Outcome::kFalseSuccess, "out.hex left incomplete or wrong"};
    }
    case Work::kCrc: {
      unsigned shown = 0;
      size_t at = said.find("crc = ");
      if (at == std::string::npos || std::sscanf(said.c_str() + at, "crc = %4X", &shown) != 1) {
        return refusedOr("no CRC, no word");
      }
      if (shown == ExpectedCrc(part)) return {Outcome::kDone, ""};
      return {Outcome::kFalseSuccess, "a wrong CRC shown"};
    }
    case Work::kProgram: {
      const bool loaded = ImageLoaded(part, image);
      if (part.locked && !lockedBefore && !loaded) {
        return {Outcome::kFalseSuccess, "locked over an image that failed"};
      }
      if (loaded && part.locked) return {Outcome::kDone, ""};
      if (failureSaid) return {Outcome::kRefused, ""};
      return {Outcome::kFalseSuccess, "no failure reported, part not programmed and locked"};
    }
    case Work::kTimeRead: {
      auto chip = ClockSeconds(said, "QZ4471:");
      auto pc = ClockSeconds(said, "PC:");
      if (!chip || !pc) return refusedOr("no time, no word");
      if (failureSaid) return {Outcome::kRefused, ""};  // shown, but a step after it failed
      if (std::abs(*chip - *pc) <= 5) return {Outcome::kDone, ""};
      return {Outcome::kFalseSuccess, "the chip's time shown wrong"};
    }
  }
  return {Outcome::kNoMessage, "?"};
}

// The table's message column: the failure message, else the last line said.
std::string MessageColumn(const std::string& said) {
  std::string message = FirstFailureMessage(said);
  if (!message.empty()) return message;
  size_t end = said.find_last_not_of(" \n");
  if (end == std::string::npos) return "";
  size_t start = said.find_last_of('\n', end);
  start = (start == std::string::npos) ? 0 : start + 1;
  start = said.find_first_not_of(' ', start);
  return said.substr(start, end + 1 - start);
}

void ReportRow(const std::string& name, const char* outcome, double seconds,
               const std::string& message) {
  char row[512];
  std::snprintf(row, sizeof row, "| %-28s | %-13s | %6.1f | %s |\n", name.c_str(), outcome, seconds,
                message.c_str());
  std::fputs(row, stdout);
  if (const char* table = std::getenv("ZAV_FAULT_TABLE")) {
    if (std::FILE* file = std::fopen(table, "a")) {
      std::fputs(row, file);
      std::fclose(file);
    }
  }
}

bool PartAnswered(const std::string& said) {
  return Contains(said, "Microprocessor: QZ830") || Contains(said, "Part is locked.");
}

// Test names show the case, not its bytes.
void PrintTo(const FaultCommand& command, std::ostream* out) {
  *out << command.name;
}
void PrintTo(const LineFault& fault, std::ostream* out) {
  *out << fault.name;
}

using FaultCase = std::tuple<FaultCommand, LineFault>;

class FaultInjection : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultInjection, EndsInTimeSaysWhatHappenedAndThePartIsReachableAgain) {
  const auto& [command, fault] = GetParam();
  TempFolder folder;
  zav::testing::WriteHexImage(folder.PathOf("image.hex"), kImageBytes);
  folder.Write("image.cfg", "range 32k\npartition 1000\nlocking yes\nverify yes\n");
  const std::vector<uint8_t> image = ImageBytes(folder);
  ASSERT_EQ(image.size(), kImageBytes);
  const std::string state = folder.PathOf("part.state");
  std::string error;
  ASSERT_TRUE(zav::SaveSimState(state, StartingPart(fault, command.start, image), error)) << error;

  const std::string faulty = std::string(fault.options) + (*fault.options ? "," : "");
  const std::string environment =
      "ZAV_COM1=sim:" + faulty + "state=" + state + " ZAV_COM2=sim:state=" + state;
  const std::vector<CommandLine> lines = {
      {"com 1", 10},  {"speed 115200", 10}, {command.line, command.limitSeconds},
      {"status", 15}, {"com 2", 10},        {"speed 115200", 10},
      {"status", 15},
  };
  CaseRun run = RunLines(environment, folder, lines);
  ASSERT_TRUE(zav::LoadSimState(state, run.part, error)) << error;

  const std::string name = std::string(command.name) + " / " + fault.name;
  const std::string& said = run.segments[2];
  Verdict verdict = run.finished < 3 ? Verdict{Outcome::kHang, "no prompt within the limit"}
                                     : Judge(command, said, folder, run.part, image,
                                             StartingPart(fault, command.start, image).locked);
  const double seconds = run.finished >= 3 ? run.millis[2] / 1000.0 : command.limitSeconds;
  ReportRow(name, OutcomeName(verdict.outcome), seconds, MessageColumn(said));

  EXPECT_TRUE(verdict.outcome == Outcome::kDone || verdict.outcome == Outcome::kRefused)
      << OutcomeName(verdict.outcome) << ": " << verdict.why << "\n"
      << said;
  if (std::string(fault.options).empty()) {
    EXPECT_EQ(verdict.outcome, Outcome::kDone) << said;
  }
  ASSERT_EQ(run.finished, lines.size())
      << "line " << lines[run.finished].text << " did not end in time:\n"
      << run.segments[run.finished];
  // The next command on the faulty line ends with an answer or a message.
  EXPECT_TRUE(PartAnswered(run.segments[3]) || !FirstFailureMessage(run.segments[3]).empty())
      << run.segments[3];
  // The same part on a sound line answers again.
  EXPECT_TRUE(PartAnswered(run.segments[6])) << run.segments[6];
}

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info) {
  std::string name = std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, FaultInjection,
                         ::testing::Combine(::testing::ValuesIn(kCommands),
                                            ::testing::ValuesIn(kFaults)),
                         CaseName);

// zav-sim on a pty behind a symbolic link (as /dev/serial/by-id names an
// adapter), killed while a transfer runs; then brought back under the same
// name for a new COM 1.
struct KilledTransfer {
  const char* name;
  const char* setup;    // command lines before the transfer
  const char* command;  // the transfer, long enough to be cut in the middle
};

constexpr KilledTransfer kKilledTransfers[] = {
    {"LOAD 8 KiB at 9600 / zav-sim killed", "com 1\n", "load big.hex"},
    {"DUMP 0 FFFF >out.hex / zav-sim killed", "com 1\nspeed 115200\nrange 64k\n",
     "dump 0 ffff >out.hex"},
};

constexpr int kTransferRunsMillis = 2000;  // before the kill; the transfers take 20 s or more
constexpr int kAfterKillSeconds = 20;

void PrintTo(const KilledTransfer& transfer, std::ostream* out) {
  *out << transfer.name;
}

class KilledPart : public ::testing::TestWithParam<KilledTransfer> {};

TEST_P(KilledPart, TheTransferEndsWithAMessageLeavesNoFileAndANewComRecovers) {
  const KilledTransfer& transfer = GetParam();
  TempFolder folder;
  zav::testing::WriteHexImage(folder.PathOf("big.hex"), 8192);
  const std::string link = folder.PathOf("adapter");
  auto sim = std::make_unique<ZavSimProcess>();
  ASSERT_FALSE(sim->SlavePath().empty());
  std::filesystem::create_symlink(sim->SlavePath(), link);

  ZavProcess zav("ZAV_COM1=" + link, folder.Root().string());
  const std::string setup = transfer.setup;
  const size_t setupLines = static_cast<size_t>(std::count(setup.begin(), setup.end(), '\n'));
  zav.Send(setup);
  ASSERT_TRUE(zav.AwaitCount(kPrompt, setupLines + 1, 20000)) << zav.Output();
  zav.Send(std::string(transfer.command) + "\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(kTransferRunsMillis));
  ASSERT_EQ(zav.Count(kPrompt), setupLines + 1) << "ended before the kill:\n" << zav.Output();
  sim->Kill();
  std::filesystem::remove(link);
  const int64_t killed = NowMillis();
  const bool ended = zav.AwaitCount(kPrompt, setupLines + 2, kAfterKillSeconds * 1000);
  const double seconds = (NowMillis() - killed) / 1000.0;
  // Part 0 is the banner; part n the output of the n-th command line.
  auto saidBy = [&zav](size_t line) {
    std::vector<std::string> parts = SplitAtPrompts(zav.Output());
    return line < parts.size() ? parts[line] : std::string();
  };
  const std::string said = saidBy(setupLines + 1);
  const bool fileLeft = std::filesystem::exists(folder.PathOf("out.hex"));
  Outcome outcome = !ended                              ? Outcome::kHang
                    : fileLeft                          ? Outcome::kFalseSuccess
                    : FirstFailureMessage(said).empty() ? Outcome::kNoMessage
                                                        : Outcome::kRefused;
  ReportRow(transfer.name, OutcomeName(outcome), seconds, MessageColumn(said));
  ASSERT_EQ(outcome, Outcome::kRefused) << zav.Output();

  // The next command, with the part still gone, says so at once.
  zav.Send("status\n");
  ASSERT_TRUE(zav.AwaitCount(kPrompt, setupLines + 3, kAfterKillSeconds * 1000)) << zav.Output();
  const std::string next = saidBy(setupLines + 2);
  EXPECT_FALSE(FirstFailureMessage(next).empty() && !Contains(next, "Use COM command")) << next;

  // The part comes back under the same name: a new COM 1 reaches it.
  sim = std::make_unique<ZavSimProcess>();
  std::filesystem::create_symlink(sim->SlavePath(), link);
  zav.Send("com 1\nstatus\n");
  ASSERT_TRUE(zav.AwaitCount(kPrompt, setupLines + 5, 20000)) << zav.Output();
  EXPECT_TRUE(PartAnswered(saidBy(setupLines + 4))) << zav.Output();
}

INSTANTIATE_TEST_SUITE_P(Table, KilledPart, ::testing::ValuesIn(kKilledTransfers),
                         [](const ::testing::TestParamInfo<KilledTransfer>& info) {
                           return info.index == 0 ? std::string("Load") : std::string("Dump");
                         });

}  // namespace
