// A scripted peer on the serial line for tests of the receive routines: it
// hands bytes to the driver at given moments of virtual time, can babble
// without end, and records what the program sent.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/serial_device.h"

namespace zav::testing {

class ScriptedPeer : public SerialDevice, public TimedDevice {
 public:
  explicit ScriptedPeer(Host& host) : host_(host) { host_.AddTimedDevice(this); }
  ~ScriptedPeer() override { host_.RemoveTimedDevice(this); }

  // Bytes that arrive at `atMicros` (host time), in order.
  void Deliver(const std::string& bytes, uint64_t atMicros) {
    for (char c : bytes) pending_.push_back({atMicros, static_cast<uint8_t>(c)});
  }
  // Drops what was delivered but has not arrived yet: the peer stopped sending.
  void DropPending() { pending_.clear(); }
  // From `fromMicros` on, one `byte` every `everyMicros` for ever.
  void Babble(uint8_t byte, uint64_t fromMicros, uint64_t everyMicros) {
    babbleByte_ = byte;
    babbleNext_ = fromMicros;
    babbleEvery_ = everyMicros;
  }
  // Called with each byte the program sends, after it was recorded.
  std::function<void(ScriptedPeer&, uint8_t)> onByte;

  const std::string& Written() const { return written_; }
  int Breaks() const { return breaks_; }

  // --- SerialDevice ---
  void StartReceiving(ReceiveSink sink) override { sink_ = std::move(sink); }
  void StopReceiving() override { sink_ = nullptr; }
  void ResumeReceiving() override {}
  bool SetDivisor(uint16_t) override { return true; }
  bool SetModemLines(const ModemLines&) override { return true; }
  bool SetBreak(bool on) override {
    if (on) ++breaks_;
    return true;
  }
  bool Write(const uint8_t* data, size_t count) override {
    for (size_t i = 0; i < count; ++i) {
      written_.push_back(static_cast<char>(data[i]));
      if (onByte) onByte(*this, data[i]);
    }
    return true;
  }
  bool Drain() override { return true; }
  std::string Failure() const override { return ""; }

  // --- TimedDevice ---
  uint64_t NextEventMicros() override {
    uint64_t next = pending_.empty() ? kNoEvent : pending_.front().atMicros;
    if (babbleEvery_ != 0) next = std::min(next, babbleNext_);
    return next;
  }
  void RunUntil(uint64_t micros) override {
    bool delivered = false;
    while (!pending_.empty() && pending_.front().atMicros <= micros) {
      Hand(pending_.front().byte);
      pending_.pop_front();
      delivered = true;
    }
    while (babbleEvery_ != 0 && babbleNext_ <= micros) {
      Hand(babbleByte_);
      babbleNext_ += babbleEvery_;
      delivered = true;
    }
    if (delivered) host_.Wake();
  }

 private:
  struct Timed {
    uint64_t atMicros;
    uint8_t byte;
  };
  void Hand(uint8_t byte) {
    if (sink_) sink_(byte);
  }

  Host& host_;
  ReceiveSink sink_;
  std::deque<Timed> pending_;
  uint8_t babbleByte_ = 0;
  uint64_t babbleNext_ = 0;
  uint64_t babbleEvery_ = 0;
  std::string written_;
  int breaks_ = 0;
};

}  // namespace zav::testing
