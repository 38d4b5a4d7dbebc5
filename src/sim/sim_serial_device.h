// The simulated part as a serial device of the host: the `sim` COM port.
//
// Principles of operation. The device owns a `SimLine` (and through it the
// part) and registers itself with the host as a timed device, so the host's
// `Idle` runs the line: on the fake host in virtual time, on the real host in
// real time. Written bytes are stamped with the host time and travel at the
// line's rate; `Drain` idles the host until they have reached the part.
// Received bytes are handed to the sink at their arrival time from inside
// `RunUntil` (the sink wakes the host). The sink may write (XOFF) while it
// is being called; a recursive lock makes every call safe from any thread.
//
// The modem lines other than DTR, and the divisor's effect on anything but
// timing, are only recorded: the part sees DTR, breaks and the bytes.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/serial_device.h"
#include "sim/sim_line.h"
#include "sim/sim_state_file.h"

namespace zav {

class SimSerialDevice : public SerialDevice, public TimedDevice {
 public:
  // A part configured by `options` on `host`, powered up now, with its state
  // file loaded if one is named. nullptr with `error` set when the state file
  // cannot be read.
  static std::unique_ptr<SimSerialDevice> Open(Host& host, const SimOptions& options,
                                               std::string& error);
  ~SimSerialDevice() override;

  // --- SerialDevice ---
  void StartReceiving(ReceiveSink sink) override;
  void StopReceiving() override;
  void ResumeReceiving() override;
  bool SetDivisor(uint16_t divisor) override;
  bool SetModemLines(const ModemLines& lines) override;
  bool SetBreak(bool on) override;
  bool Write(const uint8_t* data, size_t count) override;
  bool Drain() override;
  // "" while the device works; the state file's write error otherwise.
  std::string Failure() const override;

  // --- TimedDevice ---
  uint64_t NextEventMicros() override;
  void RunUntil(uint64_t micros) override;

  // For tests: the part and its line, under the device's lock.
  template <typename Visit>
  auto Inspect(Visit visit) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return visit(line_);
  }

 private:
  SimSerialDevice(Host& host, const SimOptions& options);
  void KeepState();
  bool running_ = false;  // inside RunUntil

  Host& host_;
  mutable std::recursive_mutex mutex_;
  SimLine line_;
  std::shared_ptr<ReceiveSink> sink_;
  ModemLines lines_;
  std::optional<SimStateKeeper> stateKeeper_;
  std::string failure_;
};

}  // namespace zav
