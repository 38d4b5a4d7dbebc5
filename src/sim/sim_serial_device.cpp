/*
 * Adapts the simulated line to the host's serial-device and timed-device interfaces. Every public
 * call takes the recursive mutex and forwards to line_ with the host's current microseconds. The
 * host drives time through NextEventMicros and RunUntil, which hands received bytes to the sink
 * and then saves the part's state when a state file is in use; the destructor saves once more.
 * Drain idles the host until the line reports the written bytes sent.
 */
#include "sim/sim_serial_device.h"

namespace zav {

namespace {
SimCalendarTime CalendarFrom(const LocalDateTime& t) {
  return {t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths};
}
}  // namespace

SimSerialDevice::SimSerialDevice(Host& host, const SimOptions& options)
    : host_(host), line_(options, CalendarFrom(host.Now()), host.NowMicros()) {
  lines_.dtr = true;  // the part starts in its loader
}

std::unique_ptr<SimSerialDevice> SimSerialDevice::Open(Host& host, const SimOptions& options,
                                                       std::string& error) {
  // The constructor is private, so make_unique cannot be used here.
  std::unique_ptr<SimSerialDevice> device(new SimSerialDevice(host, options));
  if (!options.stateFile.empty()) {
    device->stateKeeper_.emplace(options.stateFile);
    // If loading the state file fails, this returns nullptr with error set before the device is
    // registered with the host.
    if (!device->stateKeeper_->Load(device->line_.Part(), error)) return nullptr;
  }
  host.AddTimedDevice(device.get());
  return device;
}

SimSerialDevice::~SimSerialDevice() {
  // The device is removed from the host first, and the final state save then runs under the lock.
  host_.RemoveTimedDevice(this);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  KeepState();
}

void SimSerialDevice::StartReceiving(ReceiveSink sink) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The sink is held by shared_ptr so that RunUntil can keep its own copy and detect, by pointer
  // comparison, a stop or replacement made from inside the sink.
  sink_ = std::make_shared<ReceiveSink>(std::move(sink));
  line_.ResumeDelivery();
}

void SimSerialDevice::StopReceiving() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  sink_.reset();
}

void SimSerialDevice::ResumeReceiving() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  line_.ResumeDelivery();
}

bool SimSerialDevice::SetDivisor(uint16_t divisor) {
  // A zero divisor is refused before locking and leaves the line unchanged.
  if (divisor == 0) return false;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  line_.SetDivisor(divisor);
  return true;
}

bool SimSerialDevice::SetModemLines(const ModemLines& lines) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Only a change of DTR reaches the part; the other modem lines are just stored.
  if (lines.dtr != lines_.dtr) line_.SetDtr(lines.dtr, host_.NowMicros());
  lines_ = lines;
  return true;
}

bool SimSerialDevice::SetBreak(bool on) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  line_.SetBreak(on, host_.NowMicros());
  return true;
}

bool SimSerialDevice::Write(const uint8_t* data, size_t count) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  line_.Write(data, count, host_.NowMicros());
  return true;
}

bool SimSerialDevice::Drain() {
  for (;;) {
    uint64_t done = 0;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      // From inside the sink the line cannot be run further; the bytes are
      // on their way in order, which is all a caller there can rely on.
      done = line_.SendDoneMicros();
      // From inside RunUntil this returns at once. Otherwise the done time is read again after
      // each idle, because further writes may have extended it.
      if (running_ || done <= host_.NowMicros()) return true;
    }
    host_.IdleUntilMicros(done);
  }
}

std::string SimSerialDevice::Failure() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return failure_;
}

uint64_t SimSerialDevice::NextEventMicros() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return line_.NextEventMicros(sink_ != nullptr);
}

void SimSerialDevice::RunUntil(uint64_t micros) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Re-entry from the sink returns here, which the recursive mutex alone would not prevent.
  if (running_) return;
  running_ = true;
  // The local copy keeps the sink alive while it runs, even if StopReceiving resets sink_ from
  // inside it.
  std::shared_ptr<ReceiveSink> sink = sink_;
  SimLine::Receiver receiver;
  if (sink) {
    receiver = [&](uint8_t byte) {
      if (sink_ != sink) return false;  // stopped (or replaced) from inside the sink
      return (*sink)(byte);
    };
  }
  // With no sink the receiver stays empty.
  line_.RunUntil(micros, receiver);
  running_ = false;
  KeepState();
}

void SimSerialDevice::KeepState() {
  if (!stateKeeper_) return;
  std::string error;
  // Only the first save error is kept in failure_; later errors are dropped, and a later success
  // does not clear it.
  if (!stateKeeper_->SaveIfChanged(line_.Part(), error) && failure_.empty()) failure_ = error;
}

}  // namespace zav
