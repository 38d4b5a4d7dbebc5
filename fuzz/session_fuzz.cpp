// A whole session: the bytes are standard input to the program, on the fake
// host with the simulated part as COM1. Files live in a scratch folder.
#include <cstdint>
#include <string>

#include "sandbox_host.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zav::fuzzing::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zav::fuzzing::ResetScratchFolder();
  zav::fuzzing::SandboxHost host;
  host.SetEnv("ZAV_COM1", "sim");
  host.SetEnv("ZAV_COM2", "sim:model=0,version=2.1");
  host.QueueInput(std::string(reinterpret_cast<const char*>(data), size));
  zav::fuzzing::RunSandboxed(host);
  return 0;
}
