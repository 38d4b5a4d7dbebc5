// A part that answers every command line with whatever it is given: each CR
// the program sends brings the next scripted answer, in full, a moment later;
// a break drops what it was sending. When the answers run out it stays silent.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/serial_device.h"

namespace zav::fuzzing {

class HostileDevice : public SerialDevice, public TimedDevice {
 public:
  HostileDevice(Host& host, std::vector<std::string> answers);
  ~HostileDevice() override;

  // --- SerialDevice ---
  void StartReceiving(ReceiveSink sink) override { sink_ = std::move(sink); }
  void StopReceiving() override { sink_ = nullptr; }
  void ResumeReceiving() override { held_ = false; }
  bool SetDivisor(uint16_t) override { return true; }
  bool SetModemLines(const ModemLines&) override { return true; }
  bool SetBreak(bool on) override;
  bool Write(const uint8_t* data, size_t count) override;
  bool Drain() override { return true; }
  std::string Failure() const override { return ""; }

  // --- TimedDevice ---
  uint64_t NextEventMicros() override;
  void RunUntil(uint64_t micros) override;

 private:
  void QueueNextAnswer();

  Host& host_;
  std::vector<std::string> answers_;
  size_t nextAnswer_ = 0;
  std::deque<uint8_t> outgoing_;
  uint64_t readyAt_ = kNoEvent;
  bool held_ = false;  // the receive ring is full
  ReceiveSink sink_;
};

}  // namespace zav::fuzzing
