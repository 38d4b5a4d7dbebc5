#include "target/get_put_port_commands.h"

#include <cctype>
#include <cstdio>

#include "serial/serial_driver.h"
#include "shell/arguments.h"
#include "shell/console.h"
#include "target/loader_exchange.h"

namespace zav {

namespace {

// Model 0 knows "G" and "P" from this loader version (2.2) on.
constexpr int16_t kModel0PortsVersion = 22;
// Parts of models other than 0 with loader version 0.1 keep port 0 fixed.
constexpr int16_t kFixedPort0Version = 1;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Model0LacksPorts(const Zav& zav) {
  return zav.target.partModel == 0 && zav.target.loaderVersion < kModel0PortsVersion;
}

// The line for port `port` set to `value`, in this part's form. False (after
// the report's message) when model 0's port report cannot be read.
bool FormatPutLine(Zav& zav, uint8_t port, uint8_t value, char* line, size_t size) {
  if (zav.target.partModel != 0) {
    std::snprintf(line, size, "P %X %X", port, value);
    return true;
  }
  PortValues ports{};
  if (!ReadPortReport(zav, ports)) return false;
  ports[port] = value;
  int used = std::snprintf(line, size, "P");
  for (uint8_t i = 0; i <= port; ++i) {
    used += std::snprintf(line + used, size - static_cast<size_t>(used), " %X", ports[i]);
  }
  return true;
}

}  // namespace

int ScanPortValues(const char* text, PortValues& ports) {
  int found = 0;
  while (found < 4) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (HexDigit(*text) < 0) break;
    int value = HexDigit(*text++);
    if (HexDigit(*text) >= 0) value = value * 16 + HexDigit(*text++);
    ports[static_cast<size_t>(found++)] = static_cast<uint8_t>(value);
  }
  return found;
}

bool ReadPortReport(Zav& zav, PortValues& ports) {
  RingReset(zav);
  SendLine(zav, "G");
  // The first line is the echo of "G"; the report replaces it. A line that
  // timed out may end inside a value ("4" of "44"), so it is never taken.
  TargetLine line{};
  const bool echoComplete = ReadTargetLine(zav, line) != 0;
  const bool reportComplete = ReadTargetLine(zav, line) != 0;
  if (echoComplete && reportComplete && ScanPortValues(line.data(), ports) == 4) return true;
  ConsoleWrite(zav, "   Unable to read ports.");
  return false;
}

int16_t GetCommand(Zav& zav) {
  if (Model0LacksPorts(zav)) {
    ConsoleWrite(zav, "   Get Port not supported on this Target Device");
    return 0;
  }
  PortValues ports{};
  if (!ReadPortReport(zav, ports)) return -1;
  ConsolePrintf(zav, "   Port0:%2.2X  Port1:%2.2X  Port2:%2.2X  Port3:%2.2X", ports[0], ports[1],
                ports[2], ports[3]);
  return 1;
}

int16_t PutPortCommand(Zav& zav) {
  // Both are converted first, so each bad one gets its message.
  const ParsedNumber port = ParseNumber(zav, zav.args.Arg(1));
  const ParsedNumber value = ParseNumber(zav, zav.args.Arg(2));
  const uint8_t portNumber = static_cast<uint8_t>(port.value & 0xFF);
  if (!port.ok || portNumber > 3) {
    ConsoleWrite(zav, "   Port must be 0, 1, 2 or 3");
    return 0;
  }
  if (!value.ok) return 0;
  if (zav.target.partModel != 0 && portNumber == 0 &&
      zav.target.loaderVersion == kFixedPort0Version) {
    ConsoleWrite(zav, "   Unable to alter Port 0 on this Device");
    return 0;
  }
  if (Model0LacksPorts(zav)) {
    ConsoleWrite(zav, "   Put Port not supported on this Target Device");
    return 0;
  }
  char line[32];
  if (!FormatPutLine(zav, portNumber, static_cast<uint8_t>(value.value & 0xFF), line,
                     sizeof line)) {
    return -1;
  }
  SendLine(zav, line);
  ReplyBuffer reply;
  WaitForPrompt(zav, reply, kShortTimeoutTicks);
  return 1;
}

}  // namespace zav
