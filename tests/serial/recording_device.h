// A serial device for tests that records everything the driver asks of it
// and lets the test hand it received bytes, on the test's own thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/serial_device.h"

namespace zav::testing {

// What happened to one device; outlives the device so that a test can look
// at a port after it was closed.
struct DeviceRecord {
  std::string written;              // every byte written, in order
  std::vector<std::string> events;  // "divisor 12", "lines DTR RTS OUT2", "break on @5", "drain"
  uint16_t divisor = 0;
  uint16_t refusedDivisor = 0;  // SetDivisor refuses this divisor
  ModemLines lines;
  bool breakOn = false;
  int resumeCalls = 0;
  bool receiving = false;
  bool destroyed = false;
  SerialDevice::ReceiveSink sink;
  std::function<void()> onDrain;  // runs while Drain waits (bytes may arrive meanwhile)
  std::string failure;            // set: the device has failed and takes no more bytes

  // Hands `byte` to the driver as a received byte; false when it refused it.
  bool Receive(uint8_t byte) { return sink && sink(byte); }
};

class RecordingDevice : public SerialDevice {
 public:
  // `clock` stamps break events with the tick count (may be null).
  RecordingDevice(std::shared_ptr<DeviceRecord> record, Host* clock)
      : record_(std::move(record)), clock_(clock) {}
  ~RecordingDevice() override { record_->destroyed = true; }

  void StartReceiving(ReceiveSink sink) override {
    record_->sink = std::move(sink);
    record_->receiving = true;
  }
  void StopReceiving() override {
    record_->sink = nullptr;
    record_->receiving = false;
  }
  void ResumeReceiving() override { ++record_->resumeCalls; }
  bool SetDivisor(uint16_t divisor) override {
    if (divisor == record_->refusedDivisor) return false;
    record_->divisor = divisor;
    record_->events.push_back("divisor " + std::to_string(divisor));
    return true;
  }
  bool SetModemLines(const ModemLines& lines) override;
  bool SetBreak(bool on) override;
  bool Write(const uint8_t* data, size_t count) override {
    if (!record_->failure.empty()) return false;
    record_->written.append(reinterpret_cast<const char*>(data), count);
    return true;
  }
  bool Drain() override {
    record_->events.push_back("drain");
    if (record_->onDrain) record_->onDrain();
    return true;
  }
  std::string Failure() const override { return record_->failure; }

 private:
  std::shared_ptr<DeviceRecord> record_;
  Host* clock_;
};

inline bool RecordingDevice::SetModemLines(const ModemLines& lines) {
  record_->lines = lines;
  std::string text = "lines";
  if (lines.dtr) text += " DTR";
  if (lines.rts) text += " RTS";
  if (lines.out1) text += " OUT1";
  if (lines.out2) text += " OUT2";
  record_->events.push_back(text);
  return true;
}

inline bool RecordingDevice::SetBreak(bool on) {
  record_->breakOn = on;
  std::string text = on ? "break on" : "break off";
  if (clock_) text += " @" + std::to_string(clock_->Ticks());
  record_->events.push_back(text);
  return true;
}

}  // namespace zav::testing
