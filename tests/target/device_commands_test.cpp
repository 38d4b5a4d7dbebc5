// FILL, GET, PUT_PORT, FRESH, KEY, LOCK, UNLOCK and MODEM against the
// simulated part, in virtual time: what the part received and what the user saw.
#include "target/device_commands.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/scripted_peer.h"
#include "support/sim_part_fixture.h"
#include "target/fresh_command.h"
#include "target/get_put_port_commands.h"
#include "target/key_command.h"
#include "target/register_model.h"

namespace zav {
namespace {

using testing::Lines;

// Command table positions of the commands used here.
constexpr int16_t kFill = 15, kFresh = 16, kGet = 17, kKey = 20, kLock = 23, kModem = 27,
                  kPutPort = 34, kUnlock = 48;

class DeviceCommands : public testing::SimPartTest {};

// What the part received after the wake-up (and the register read, if any).
Lines After(Lines prefix, const Lines& sent) {
  prefix.insert(prefix.end(), sent.begin(), sent.end());
  return prefix;
}
const Lines kWakeAndRead{"<BRK>", "R"};
const Lines kWakeOnly{"<BRK>"};

TEST_F(DeviceCommands, FillLinesAndRefusals) {
  struct {
    const char* line;
    int result;
    Lines sent;
    const char* output;
  } const cases[] = {
      {"fill 55", 1, {"F 55 0 7FFF"}, ""},
      {"fill 55 100", 1, {"F 55 100 7FFF"}, ""},
      {"fill 55 100 1ff", 1, {"F 55 100 1FF"}, ""},
      {"fill 1ff", 1, {"F 1FF 0 7FFF"}, ""},           // the value is not cut to a byte
      {"fill 0 7000 9000", 1, {"F 0 7000 9000"}, ""},  // nor is to compared with the range
      {"fill 55 200 100", 0, {}, "   Beginning address is greater than the ending address."},
      {"fill", 0, {}, "   The fill value must be entered"},
      {"fill 12x 100", 0, {}, "   Unable to convert number."},
      {"fill 1 2x 3y", 0, {}, "   Unable to convert number.   Unable to convert number."},
  };
  Open("model=0,version=2.2,mcon=88");  // rangeEnd 7FFF
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.line, FillCommand, kFill), c.result) << c.line;
    EXPECT_EQ(wire->TakeLines(), After(kWakeAndRead, c.sent)) << c.line;
    EXPECT_EQ(host.TakeOutput(), c.output) << c.line;
  }
}

TEST_F(DeviceCommands, RefusedByModelOrVersion) {
  struct {
    const char* options;
    const char* line;
    CommandHandler handler;
    int16_t position;
    const char* message;
  } const cases[] = {
      {"model=0,version=2.1", "get", GetCommand, kGet,
       "   Get Port not supported on this Target Device"},
      {"model=0,version=2.1", "put_port 1 5", PutPortCommand, kPutPort,
       "   Put Port not supported on this Target Device"},
      {"model=1,version=0.1", "put_port 0 5", PutPortCommand, kPutPort,
       "   Unable to alter Port 0 on this Device"},
      {"model=1", "put_port 4 5", PutPortCommand, kPutPort, "   Port must be 0, 1, 2 or 3"},
      {"model=1", "put_port 1x 5", PutPortCommand, kPutPort,
       "   Unable to convert number.   Port must be 0, 1, 2 or 3"},
      {"model=1", "put_port 1 5x", PutPortCommand, kPutPort, "   Unable to convert number."},
      {"model=0", "fresh", FreshCommand, kFresh,
       "   FRESHNESS is not supported on this Target Device"},
      {"model=1", "key 1234", KeyCommand, kKey, "   KEY is not supported on this Target Device"},
      {"model=2,nomarker", "key 1234", KeyCommand, kKey,
       "   KEY is not supported on this Target Device"},
      {"model=0", "key 12g4", KeyCommand, kKey, "   Invalid Hex Character encountered."},
      {"model=0", "key 1234567890abcx", KeyCommand, kKey,  // every digit is tested
       "   Invalid Hex Character encountered."},
      {"model=0,version=0.1", "modem on", ModemCommand, kModem,
       "   MODEM is not supported on this Target Device"},
      {"model=1,version=1.0", "modem on", ModemCommand, kModem,
       "   MODEM is not supported on this Target Device"},
      {"model=1,version=2.2", "modem on", ModemCommand, kModem,
       "   MODEM is not supported on this Target Device"},
      {"model=1,version=0.1", "modem onn", ModemCommand, kModem,
       "   Illegal option, use ON or OFF.\n"},
  };
  for (const auto& c : cases) {
    Open(c.options);
    EXPECT_EQ(Run(c.line, c.handler, c.position), 0) << c.options << " " << c.line;
    const bool unidentified = std::string(c.options).find("nomarker") != std::string::npos;
    const std::string identification = unidentified ? "\n   This part is not a QZ8300/1/2 or /4."
                                                      "\n   Use Terminal Mode and do "
                                                      "everything manually."
                                                    : "";
    EXPECT_EQ(host.TakeOutput(), identification + c.message) << c.options << " " << c.line;
    // Nothing reaches the part beyond the target preparation.
    EXPECT_EQ(wire->TakeLines(), c.position == kPutPort ? kWakeOnly : kWakeAndRead)
        << c.options << " " << c.line;
  }
}

TEST_F(DeviceCommands, ScanPortValues) {
  struct {
    const char* text;
    int found;
    PortValues ports;
  } const cases[] = {
      {"11 22 33 44\n", 4, {0x11, 0x22, 0x33, 0x44}},
      {" \t1 2 3 4", 4, {1, 2, 3, 4}},
      {"123 45 6 7", 4, {0x12, 0x03, 0x45, 0x06}},  // at most two digits each
      {"aB Cd ef 00", 4, {0xAB, 0xCD, 0xEF, 0x00}},
      {"11 22 33\n", 3, {0x11, 0x22, 0x33, 0}},
      {"11 x2 33 44", 1, {0x11, 0, 0, 0}},
      {"", 0, {}},
  };
  for (const auto& c : cases) {
    PortValues ports{};
    EXPECT_EQ(ScanPortValues(c.text, ports), c.found) << c.text;
    EXPECT_EQ(ports, c.ports) << c.text;
  }
}

TEST_F(DeviceCommands, GetShowsThePorts) {
  for (const char* options :
       {"model=0,version=2.2", "model=1,version=0.1", "model=2,version=1.2"}) {
    Open(options);
    SendToPart(std::string(options).starts_with("model=0") ? "P 11 22 33 4" : "P 3 4");
    EXPECT_EQ(Run("get", GetCommand, kGet), 1) << options;
    EXPECT_EQ(wire->TakeLines(), After(kWakeAndRead, {"G"})) << options;
    const char* expected = std::string(options).starts_with("model=0")
                               ? "   Port0:11  Port1:22  Port2:33  Port3:04"
                               : "   Port0:FF  Port1:FF  Port2:FF  Port3:04";
    EXPECT_EQ(host.TakeOutput(), expected) << options;
  }
}

TEST_F(DeviceCommands, PutPortLines) {
  struct {
    const char* options;
    const char* line;
    Lines sent;
  } const cases[] = {
      // Model 0 takes all ports up to the one written: the report comes first.
      {"model=0,version=2.2", "put_port 3 aa", {"G", "P 11 22 33 AA"}},
      {"model=0,version=2.2", "put_port 1 5", {"G", "P 11 5"}},
      {"model=0,version=2.2", "put_port 0 aa", {"G", "P AA"}},
      {"model=1", "put_port 103 5", {"P 3 5"}},   // low 8 bits of the port number
      {"model=1", "put_port 2 1ab", {"P 2 AB"}},  // and of the value
      {"model=1,version=0.1", "put_port 1 5", {"P 1 5"}},
      {"model=1,locked", "put_port 1 5", {"P 1 5"}},  // works on a locked part
  };
  for (const auto& c : cases) {
    Open(c.options);
    SendToPart("P 11 22 33 44");
    EXPECT_EQ(Run(c.line, PutPortCommand, kPutPort), 1) << c.line;
    EXPECT_EQ(wire->TakeLines(), After(kWakeOnly, c.sent)) << c.options << " " << c.line;
    EXPECT_EQ(host.TakeOutput(), "") << c.line;
  }
}

TEST_F(DeviceCommands, UnreadablePortReport) {
  // A model-0 part whose loader does not know "G", taken for one that does.
  Open("model=0,version=2.1");
  zav.target = TargetInfo{};
  zav.target.loaderVersion = 22;
  Tokenize("get");
  EXPECT_EQ(GetCommand(zav), -1);
  EXPECT_EQ(host.TakeOutput(), "   Unable to read ports.");
  Tokenize("put_port 2 5");
  EXPECT_EQ(PutPortCommand(zav), -1);
  EXPECT_EQ(host.TakeOutput(), "   Unable to read ports.");
  EXPECT_EQ(wire->TakeLines(), (Lines{"G", "G"}));  // no "P" line
}

TEST_F(DeviceCommands, PortReportCutShortByATimeOut) {
  // A report line that never ends may hold a value cut short ("4" of "44"):
  // it is not shown as the port's value.
  constexpr const char* kTimeOut = "   Time out delay from Target Device";
  struct {
    const char* answer;
    int result;
    std::string output;
  } const cases[] = {
      {"G\r\n11 22 33 44\r\n>", 1, "   Port0:11  Port1:22  Port2:33  Port3:44"},
      {"G\r\n11 22 33 4", -1, std::string(kTimeOut) + "   Unable to read ports."},
      {"G\r\n11 22 33 44", -1, std::string(kTimeOut) + "   Unable to read ports."},
      {"G", -1, std::string(kTimeOut) + kTimeOut + "   Unable to read ports."},
  };
  for (const auto& c : cases) {
    auto peer = std::make_unique<testing::ScriptedPeer>(host);
    peer->onByte = [&c, this](testing::ScriptedPeer& p, uint8_t byte) {
      if (byte == '\r') p.Deliver(c.answer, host.NowMicros() + 2000);
    };
    PortOpen(zav, 1, std::move(peer));
    zav.target = TargetInfo{};
    zav.target.partModel = 1;
    Tokenize("get");
    EXPECT_EQ(GetCommand(zav), c.result) << c.answer;
    EXPECT_EQ(host.TakeOutput(), c.output) << c.answer;
  }
}

TEST_F(DeviceCommands, KeyLines) {
  struct {
    const char* line;
    const char* sent;
  } const cases[] = {
      {"key 12345", "K 12 34 50 0 0"},           // the fifth digit is a high nibble
      {"key 123456789abc", "K 12 34 56 78 9A"},  // digits beyond ten tested, then dropped
      {"key 0102030405", "K 1 2 3 4 5"},
      {"key \"ab\"", "K 61 62 0 0 0"},
      {"key 'a b,c'", "K 61 20 62 2C 63"},
      {"key \"abcdefg\"", "K 61 62 63 64 65"},
      {"key \"\"", "K 0 0 0 0 0"},
  };
  Open("model=0,version=2.2");
  for (const auto& c : cases) {
    zav.target.keyEntered = 0;
    EXPECT_EQ(Run(c.line, KeyCommand, kKey), 1) << c.line;
    EXPECT_EQ(wire->TakeLines(), After(kWakeAndRead, {c.sent})) << c.line;
    EXPECT_EQ(host.TakeOutput(), "") << c.line;  // the key is never shown
    EXPECT_EQ(zav.target.keyEntered, 1) << c.line;
  }
}

TEST_F(DeviceCommands, QuotedCharactersAboveAsciiAreTheirByteValues) {
  EncryptionKey key{};
  ASSERT_TRUE(KeyFromArgument("\"\xE9\x80\xFF", key));
  EXPECT_EQ(key, (EncryptionKey{0xE9, 0x80, 0xFF, 0, 0}));
}

// "K" and five bytes in upper-case hex without leading zeros.
bool IsKeyLine(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  if (!(words >> word) || word != "K") return false;
  int bytes = 0;
  for (; words >> word; ++bytes) {
    if (word.size() > 2 || (word.size() == 2 && word[0] == '0')) return false;
    if (word.find_first_not_of("0123456789ABCDEF") != std::string::npos) return false;
  }
  return bytes == 5;
}

TEST_F(DeviceCommands, RandomKeysDiffer) {
  Open("model=0,version=2.2");
  std::string keys[2];
  int i = 0;
  for (const char* line : {"key r", "key random"}) {
    EXPECT_EQ(Run(line, KeyCommand, kKey), 1) << line;
    const Lines sent = wire->TakeLines();
    ASSERT_EQ(sent.size(), 3u) << line;
    EXPECT_TRUE(IsKeyLine(sent[2])) << sent[2];
    keys[i++] = sent[2];
    EXPECT_EQ(host.TakeOutput(), "") << line;
  }
  // Two draws agree once in 2^40; keys drawn from the time of day would agree.
  EXPECT_NE(keys[0], keys[1]);
}

TEST_F(DeviceCommands, LockCautionUntilAKeyIsEntered) {
  Open("model=0,version=2.2");
  const char* caution = "\n   CAUTION: Encryption Key has not been entered\n";
  EXPECT_EQ(Run("lock", LockCommand, kLock), 1);
  EXPECT_EQ(host.TakeOutput(), caution);
  EXPECT_EQ(wire->TakeLines(), After(kWakeOnly, {"Z"}));

  // The part is locked now: UNLOCK still runs, without a register read.
  EXPECT_EQ(Run("unlock", UnlockCommand, kUnlock), 1);
  EXPECT_EQ(wire->TakeLines(), After(kWakeOnly, {"U"}));
  EXPECT_EQ(Run("key 1", KeyCommand, kKey), 1);
  wire->TakeLines();
  EXPECT_EQ(Run("lock", LockCommand, kLock), 1);
  EXPECT_EQ(host.TakeOutput(), "");
  EXPECT_EQ(Run("lock", LockCommand, kLock), 1);  // LOCK used the key up
  EXPECT_EQ(host.TakeOutput(), caution);

  EXPECT_EQ(Run("unlock", UnlockCommand, kUnlock), 1);
  EXPECT_EQ(Run("key 1", KeyCommand, kKey), 1);
  EXPECT_EQ(Run("unlock", UnlockCommand, kUnlock), 1);  // so does UNLOCK
  EXPECT_EQ(Run("lock", LockCommand, kLock), 1);
  EXPECT_EQ(host.TakeOutput(), caution);

  Open("model=1");  // other models have no key to warn about
  EXPECT_EQ(Run("lock", LockCommand, kLock), 1);
  EXPECT_EQ(host.TakeOutput(), "");
}

TEST_F(DeviceCommands, ModemSendsOnlyWhenTheBitMustChange) {
  Open("model=1,version=0.1,crc=21");
  struct {
    const char* line;
    Lines sent;
    uint16_t crcAfter;  // as the next register read shows it
  } const steps[] = {
      {"modem", {"M"}, 0x23},  // toggles
      {"modem on", {}, 0x23},    {"modem", {"M"}, 0x21},    {"modem off", {}, 0x21},
      {"modem on", {"M"}, 0x23}, {"modem of", {"M"}, 0x21},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(Run(s.line, ModemCommand, kModem), 1) << s.line;
    EXPECT_EQ(wire->TakeLines(), After(kWakeAndRead, s.sent)) << s.line;
    EXPECT_EQ(host.TakeOutput(), "") << s.line;
    ReadRegisters(zav);
    EXPECT_EQ(zav.target.CRC, s.crcAfter) << s.line;
    wire->TakeLines();
  }
}

TEST_F(DeviceCommands, FreshPutsThePartToSleep) {
  Open("model=1");
  EXPECT_EQ(Run("fresh", FreshCommand, kFresh), 1);
  // The loader is restarted (DTR, then a break and CR) before the request.
  EXPECT_EQ(wire->TakeLines(), After(kWakeAndRead, {"<BRK>", "N", "FRESH"}));
  EXPECT_EQ(host.TakeOutput(), "POWER DOWN TO MAINTAIN FRESHNESS\n");
  EXPECT_EQ(zav.portSettings[1].dtr, 1);
}

TEST_F(DeviceCommands, FreshWaitCount) {
  for (const char* line : {"fresh 0", "fresh -5", "fresh x"}) {
    Open("model=2");
    EXPECT_EQ(Run(line, FreshCommand, kFresh), 0) << line;
    EXPECT_EQ(host.TakeOutput(), "   Wait_Count must be greater than 0.") << line;
    // Refused after the restart.
    EXPECT_EQ(wire->TakeLines(), After(kWakeAndRead, {"<BRK>"})) << line;
  }

  // A count delays the request by that many microseconds, in ticks.
  Open("model=2");
  Tokenize("fresh 5000000");
  const uint32_t before = host.Ticks();
  EXPECT_EQ(FreshCommand(zav), 1);
  EXPECT_GE(host.Ticks() - before, 91u);
  EXPECT_EQ(host.TakeOutput(), "POWER DOWN TO MAINTAIN FRESHNESS\n");
}

TEST_F(DeviceCommands, WaitCountTicks) {
  EXPECT_EQ(WaitCountTicks(1), 0);
  EXPECT_EQ(WaitCountTicks(1000000), 18);
  EXPECT_EQ(WaitCountTicks(5000000), 91);
  EXPECT_EQ(WaitCountTicks(2147483647), 39098);
}

TEST_F(DeviceCommands, FreshFailures) {
  // A part whose loader knows no freshness mode, taken for one that does.
  Open("model=0");
  zav.target.partModel = 1;
  Tokenize("fresh");
  EXPECT_EQ(FreshCommand(zav), 0);
  EXPECT_EQ(host.TakeOutput(), "   Part did not go into freshness");

  Open("silent");
  zav.target.partModel = 1;
  EXPECT_EQ(FreshCommand(zav), 0);
  EXPECT_EQ(host.TakeOutput(),
            "   Prompt not seen.  Connection may have been lost."
            "\n   ERROR: Unable to communicate with target device."
            "\n   (Is it powered up?  Is it connected to port 1?)");
  EXPECT_EQ(wire->TakeLines(), kWakeOnly);
}

}  // namespace
}  // namespace zav
