// A serial device that passes everything to another one and records what the
// program sent, as the part at the far end sees it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/serial_device.h"

namespace zav::testing {

class WireRecorder : public SerialDevice {
 public:
  explicit WireRecorder(std::unique_ptr<SerialDevice> inner) : inner_(std::move(inner)) {}

  // The lines sent since the last call, each without its CR; a break shows
  // as a line "<BRK>" before whatever follows it.
  std::vector<std::string> TakeLines() {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = sent_.find('\r', start)) != std::string::npos; start = end + 1) {
      lines.push_back(sent_.substr(start, end - start));
    }
    if (start < sent_.size()) lines.push_back(sent_.substr(start));
    sent_.clear();
    return lines;
  }

  void StartReceiving(ReceiveSink sink) override { inner_->StartReceiving(std::move(sink)); }
  void StopReceiving() override { inner_->StopReceiving(); }
  void ResumeReceiving() override { inner_->ResumeReceiving(); }
  bool SetDivisor(uint16_t divisor) override { return inner_->SetDivisor(divisor); }
  bool SetModemLines(const ModemLines& lines) override { return inner_->SetModemLines(lines); }
  bool SetBreak(bool on) override {
    if (on) sent_ += "<BRK>";
    return inner_->SetBreak(on);
  }
  bool Write(const uint8_t* data, size_t count) override {
    sent_.append(reinterpret_cast<const char*>(data), count);
    return inner_->Write(data, count);
  }
  bool Drain() override { return inner_->Drain(); }
  std::string Failure() const override { return inner_->Failure(); }

 private:
  std::unique_ptr<SerialDevice> inner_;
  std::string sent_;
};

}  // namespace zav::testing
