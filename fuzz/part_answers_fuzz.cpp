// What the part says about itself: a sign-on through identification, then a
// register report through the register parser, as the target preparation
// takes them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "target/part_identity.h"
#include "target/register_model.h"

namespace {

// What any identification must leave behind.
void CheckIdentity(const zav::TargetInfo& target, int16_t identified) {
  if (identified != 0 && identified != 1) std::abort();
  if (identified == 1 && (target.partModel < 0 || target.loaderVersion < 0)) std::abort();
  // The model is the character after the marker, digit or not.
  if (target.loaderVersion < -1 || target.loaderVersion > 99) std::abort();
}

// What a register report must leave behind.
void CheckRegisters(const zav::TargetInfo& target, zav::RegisterReport report) {
  if (target.memoryModel >= zav::MemoryModelTable.size()) std::abort();
  if (report != zav::RegisterReport::READ) return;
  if (target.partModel != 0 && (target.registersSeen & zav::SEEN_REQUIRED) != zav::SEEN_REQUIRED) {
    std::abort();
  }
  for (const zav::RegisterDescriptor& row : zav::RegisterTable) {
    if (target.*row.field > 0xFF) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string signOn = input.ConsumeRandomLengthString(256);
  const std::string report = input.ConsumeRemainingBytesAsString();

  zav::TargetInfo target;
  const int16_t identified = zav::IdentifyPart(target, signOn.c_str());
  CheckIdentity(target, identified);
  // The report is read whatever the sign-on said, as a part of each model.
  for (int16_t model : {target.partModel, int16_t{0}, int16_t{1}}) {
    zav::TargetInfo asModel = target;
    asModel.partModel = model;
    CheckRegisters(asModel, zav::ParseRegisterReport(asModel, report.c_str()));
  }
  return 0;
}
