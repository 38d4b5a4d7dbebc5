// The PROGRAM configuration file: any file is read without harm, and a file
// is accepted only when every line that holds anything set an item: a damaged
// line never drops a setting in silence.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "context/zav.h"
#include "program/config_file.h"
#include "program/config_table.h"
#include "support/fake_host.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether `text` would leave something unread or unsaid: a NUL, a line whose
// first non-blank byte cannot start a keyword, or anything but blanks after
// an end-of-file mark.
bool HoldsUnreadableContent(const std::string& text) {
  const size_t end = text.find('\x1a');
  for (size_t i = end; i < text.size(); ++i) {
    if (!IsBlank(text[i]) && text[i] != '\x1a') return true;
  }
  const std::string body = text.substr(0, end);
  if (body.find('\0') != std::string::npos) return true;
  bool lineStart = true;
  for (char c : body) {
    if (c == '\n') lineStart = true;
    if (!lineStart || IsBlank(c)) continue;
    if (c < 0x21 || c > 0x7e) return true;
    lineStart = false;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const int16_t model = input.ConsumeIntegralInRange<int16_t>(-1, 2);
  const std::string text = input.ConsumeRemainingBytesAsString();

  zav::FakeHost host;
  zav::Zav zav(host);
  zav.target.partModel = model;
  zav::ConfigTable table = zav::MakeConfigTable();
  std::FILE* file = ::fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (file == nullptr) return 0;  // an empty buffer
  const bool accepted = zav::ReadConfigFile(zav, file, "fuzz.cfg", table);
  std::fclose(file);
  if (accepted && HoldsUnreadableContent(text)) std::abort();
  if (!accepted && host.Output().empty()) std::abort();  // refused without a word
  for (const zav::ConfigItem& item : table) {
    if (item.value.size() > zav::kConfigValueLength) std::abort();
  }
  return 0;
}
