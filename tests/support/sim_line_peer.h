// A simulated part as the far end of a test server's line: the bytes and
// controls the server takes from its client go to a `SimLine` in real time,
// and what the part sends goes back.
#pragma once

#include <string>

#include "platform/local_clock.h"
#include "sim/pty_session.h"
#include "sim/sim_line.h"
#include "support/rfc2217_test_server.h"

namespace zav::testing {

class SimLinePeer : public LinePeer {
 public:
  explicit SimLinePeer(const SimOptions& options)
      : line_(options, SimCalendarTime{}, MonotonicMicros()) {}

  void Received(const uint8_t* data, size_t count, uint64_t nowMicros) override {
    line_.Write(data, count, nowMicros);
  }
  void SetBaud(uint32_t baud, uint64_t) override { line_.SetDivisor(DivisorForBaud(baud)); }
  void SetDtr(bool high, uint64_t nowMicros) override { line_.SetDtr(high, nowMicros); }
  void SetBreak(bool on, uint64_t nowMicros) override { line_.SetBreak(on, nowMicros); }
  uint64_t NextEventMicros() override {
    uint64_t next = line_.NextEventMicros(true);
    return next == kSimNever ? kNever : next;
  }
  void RunUntil(uint64_t nowMicros, std::string& out) override {
    line_.RunUntil(nowMicros, [&out](uint8_t byte) {
      out.push_back(static_cast<char>(byte));
      return true;
    });
  }

 private:
  SimLine line_;
};

}  // namespace zav::testing
