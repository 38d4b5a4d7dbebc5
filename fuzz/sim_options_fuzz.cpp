// The simulated part's option text: any text is parsed without harm, a
// refusal names the word it refused, and what is accepted is in range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sim/sim_options.h"

namespace {

bool InRange(const zav::SimOptions& options) {
  return options.model <= 2 && options.versionMajor <= 9 && options.versionMinor <= 9 &&
         options.recordBytes >= 1 && options.recordBytes <= 32 && options.loseFraction >= 0 &&
         options.loseFraction <= 1 && options.garbleFraction >= 0 && options.garbleFraction <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zav::SimOptions options;
  std::string error;
  if (!zav::ParseSimOptions(text, options, error)) {
    if (error.empty()) std::abort();  // refused without saying why
    return 0;
  }
  if (!error.empty() || !InRange(options)) std::abort();
  return 0;
}
