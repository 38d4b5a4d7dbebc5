/*
 * Plays a part that answers from a script. Write queues the next answer for each CR and stamps a
 * ready time only when none is pending. NextEventMicros reports that time to the host, with which
 * the device stays registered as a timed device for its whole life. Once RunUntil is given a time
 * at or past it, RunUntil hands bytes to the sink until the sink refuses one, then holds until
 * ResumeReceiving.
 */
#include "hostile_device.h"

namespace zav::fuzzing {

namespace {

// Time from a command line's CR to the answer.
constexpr uint64_t kAnswerDelayMicros = 500;

}  // namespace

HostileDevice::HostileDevice(Host& host, std::vector<std::string> answers)
    : host_(host), answers_(std::move(answers)) {
  host_.AddTimedDevice(this);
}

HostileDevice::~HostileDevice() {
  host_.RemoveTimedDevice(this);
}

bool HostileDevice::SetBreak(bool on) {
  // A break restarts a loader: what it was saying is dropped.
  if (on) {
    outgoing_.clear();
    readyAt_ = kNoEvent;
    held_ = false;
  }
  return true;
}

bool HostileDevice::Write(const uint8_t* data, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (data[i] == '\r') QueueNextAnswer();
  }
  return true;
}

void HostileDevice::QueueNextAnswer() {
  if (nextAnswer_ >= answers_.size()) return;
  const std::string& answer = answers_[nextAnswer_++];
  outgoing_.insert(outgoing_.end(), answer.begin(), answer.end());
  // An answer queued behind a pending one keeps that ready time, so it follows the earlier answer
  // at once instead of being pushed later.
  if (readyAt_ == kNoEvent) readyAt_ = host_.NowMicros() + kAnswerDelayMicros;
}

uint64_t HostileDevice::NextEventMicros() {
  return held_ || outgoing_.empty() ? kNoEvent : readyAt_;
}

void HostileDevice::RunUntil(uint64_t micros) {
  if (outgoing_.empty() || held_ || readyAt_ > micros || !sink_) return;
  while (!outgoing_.empty()) {
    if (!sink_(outgoing_.front())) {
      held_ = true;
      break;
    }
    outgoing_.pop_front();
  }
  if (outgoing_.empty()) readyAt_ = kNoEvent;
  host_.Wake();
}

}  // namespace zav::fuzzing
