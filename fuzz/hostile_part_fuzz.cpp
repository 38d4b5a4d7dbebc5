// A hostile part: real commands run against a device that answers each
// command line (and each break) with the next of the fuzzer's answers.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hostile_device.h"
#include "sandbox_host.h"

namespace {

// Commands that talk to the part, each on COM1 after the port is opened.
constexpr std::array<const char*, 30> kCommands = {
    "status",
    "read",
    "display 0 3f",
    "dump 0 ff",
    "dump 0 1ff >out.hex",
    "unasm 0 1f",
    "crc 0 ff",
    "load hello.hex",
    "verify hello.hex",
    "program hello.hex",
    "time read",
    "time set",
    "time on",
    "key 0123456789",
    "lock",
    "unlock",
    "edit 10 ff ff",
    "fill 55 0 ff",
    "include 32k",
    "range 32k",
    "partition 4000",
    "put_port 1 55",
    "get",
    "fresh",
    "modem on",
    "mcon 20",
    "write mcon 20",
    "pes on",
    "run",
    "pgmode",
};
constexpr size_t kMostCommands = 3;
constexpr size_t kMostAnswers = 64;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zav::fuzzing::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::string script = "com 1\n";
  const size_t commands = input.ConsumeIntegralInRange<size_t>(1, kMostCommands);
  for (size_t i = 0; i < commands; ++i) {
    script += kCommands[input.ConsumeIntegralInRange<size_t>(0, kCommands.size() - 1)];
    script += "\n";
  }
  std::vector<std::string> answers;
  while (input.remaining_bytes() > 0 && answers.size() < kMostAnswers) {
    answers.push_back(input.ConsumeRandomLengthString(1024));
  }

  zav::fuzzing::ResetScratchFolder();
  zav::fuzzing::SandboxHost host;
  host.SetEnv("ZAV_COM1", "/dev/hostile");
  host.deviceFactory = [&host, &answers](const std::string&, std::string&) {
    return std::unique_ptr<zav::SerialDevice>(
        new zav::fuzzing::HostileDevice(host, std::move(answers)));
  };
  host.QueueInput(script);
  zav::fuzzing::RunSandboxed(host);
  return 0;
}
