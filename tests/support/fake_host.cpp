/*
 * Implements a test host whose virtual clock moves only when the program waits. IdleTo and
 * AdvanceMicros jump the clock to the earliest pending event and then let the registered timed
 * devices run up to it. Scheduled keys are kept sorted by due time, and KeyAvailable only exposes
 * the front key once the clock has reached it. Each poll point calls CheckBreak, which throws
 * CtrlBreak for a raised or due ctrl-break. Directory and serial calls go to the test's function
 * members when these are set.
 */
#include "support/fake_host.h"

#include <algorithm>

#include "platform/directory_access.h"
#include "platform/file_access.h"

namespace zav {

namespace {
constexpr uint64_t kMicrosPerDay = 86400ull * 1000000ull;

// Exactly kTicksPerDay ticks in a day, so the count wraps at midnight.
uint64_t TicksAt(uint64_t micros) {
  // The result is floored, so a tick starts at the first microsecond whose scaled value reaches
  // it. Noon, for example, gives kTicksPerDay / 2.
  return (micros % kMicrosPerDay) * kTicksPerDay / kMicrosPerDay;
}
}  // namespace

FakeHost::FakeHost(uint64_t startMicros) : now_(startMicros) {}

void FakeHost::QueueKeys(std::string_view keys) {
  for (char c : keys) keys_.push_back({0, static_cast<uint8_t>(c)});
}

void FakeHost::ScheduleKey(uint64_t atMicros, uint8_t key) {
  // Inserting after every key due at the same time keeps equal-time keys in the order they were
  // scheduled.
  auto at = std::upper_bound(keys_.begin(), keys_.end(), atMicros,
                             [](uint64_t t, const TimedKey& k) { return t < k.atMicros; });
  keys_.insert(at, {atMicros, key});
}

void FakeHost::QueueInput(std::string_view text) {
  input_.append(text);
}

std::string FakeHost::TakeOutput() {
  std::string taken;
  // Swapping leaves output_ empty for the next read.
  taken.swap(output_);
  return taken;
}

uint32_t FakeHost::Ticks() {
  return static_cast<uint32_t>(TicksAt(now_) % kTicksPerDay);
}

uint64_t FakeHost::TickBoundaryAhead(uint16_t ticks) const {
  uint64_t day = now_ - now_ % kMicrosPerDay;
  // A request for 0 ticks waits one tick, so the call always lets time move.
  uint64_t next = TicksAt(now_) + (ticks == 0 ? 1 : ticks);
  // Ceiling division gives the first microsecond at which TicksAt reaches `next`. With 10 ticks a
  // day, asking for 2 at tick 3 gives next 5, which lands at day + ceil(5 * day / 10), i.e. noon.
  return day + (next * kMicrosPerDay + kTicksPerDay - 1) / kTicksPerDay;
}

void FakeHost::RunDevicesUntil(uint64_t micros) {
  // A device may remove itself while running: iterate over a copy.
  std::vector<TimedDevice*> devices = devices_;
  for (TimedDevice* device : devices) {
    if (std::find(devices_.begin(), devices_.end(), device) != devices_.end()) {
      device->RunUntil(micros);
    }
  }
}

void FakeHost::AdvanceMicros(uint64_t micros) {
  uint64_t target = now_ + micros;
  while (now_ < target) {
    uint64_t next = target;
    for (TimedDevice* device : devices_) next = std::min(next, device->NextEventMicros());
    // Taking the max keeps the clock from going back when a device reports an event time already
    // passed.
    now_ = std::max(now_.load(), next);
    RunDevicesUntil(now_);
  }
}

void FakeHost::Idle(uint16_t ticks) {
  IdleTo(TickBoundaryAhead(ticks));
}

void FakeHost::IdleUntilMicros(uint64_t micros) {
  IdleTo(std::max<uint64_t>(now_, micros));
}

void FakeHost::IdleTo(uint64_t deadline) {
  ++idleCalls_;
  CheckBreak();
  // A Wake since the last wait makes this wait return at once, without moving the clock.
  if (woken_) {
    woken_ = false;
    return;
  }
  uint64_t next = deadline;
  for (TimedDevice* device : devices_) next = std::min(next, device->NextEventMicros());
  // Only a key still in the future limits the jump; a key already due does not.
  if (!keys_.empty() && keys_.front().atMicros > now_)
    next = std::min(next, keys_.front().atMicros);
  if (breakAt_ > now_) next = std::min(next, breakAt_);
  now_ = std::max(now_.load(), next);
  RunDevicesUntil(now_);
  // Clearing here drops wakes raised by devices during the run just done, because this wait has
  // already ended.
  woken_ = false;
  // Checking again throws for a break whose scheduled time the jump just reached.
  CheckBreak();
}

void FakeHost::CheckBreak() {
  // A scheduled break that has come due becomes a one-shot pending break.
  if (breakAt_ != kNoEvent && breakAt_ <= now_) {
    breakAt_ = kNoEvent;
    breakPending_ = true;
  }
  if (breakPending_) {
    breakPending_ = false;
    throw CtrlBreak{};
  }
}

void FakeHost::AddTimedDevice(TimedDevice* device) {
  devices_.push_back(device);
}

void FakeHost::RemoveTimedDevice(TimedDevice* device) {
  devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
}

LocalDateTime FakeHost::Now() {
  uint64_t inDay = now_ % kMicrosPerDay;
  LocalDateTime t{1998, 7, 4, 0, 0, 0, 0};
  t.hour = static_cast<int>(inDay / 3600000000ull);
  t.minute = static_cast<int>(inDay / 60000000ull % 60);
  t.second = static_cast<int>(inDay / 1000000ull % 60);
  t.hundredths = static_cast<int>(inDay / 10000ull % 100);
  return t;
}

int64_t FakeHost::CalendarTime() {
  return 899510400 + static_cast<int64_t>(now_ / 1000000ull);
}

bool FakeHost::KeyAvailable() {
  CheckBreak();
  return !keys_.empty() && keys_.front().atMicros <= now_;
}

int FakeHost::PeekKey() {
  return KeyAvailable() ? keys_.front().key : -1;
}

uint8_t FakeHost::ReadKey() {
  for (;;) {
    if (KeyAvailable()) {
      uint8_t key = keys_.front().key;
      keys_.pop_front();
      return key;
    }
    if (keys_.empty()) return 0x0D;  // like standard input at its end: no pause can hang
    // Idle() waits until the next key comes due, because IdleTo stops at the front key's time.
    Idle();
  }
}

bool FakeHost::ReadLine(const char* prompt, char* buffer, size_t capacity, LineUse use) {
  CheckBreak();
  output_.append(prompt);
  if (inputPos_ >= input_.size() || capacity < 2) return false;
  size_t n = 0;
  // One byte is always kept for the terminator, and a line longer than the buffer continues on the
  // next call. With capacity 4, input "abcdef\n" yields "abc".
  while (n + 1 < capacity && inputPos_ < input_.size()) {
    char c = input_[inputPos_++];
    buffer[n++] = c;
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  // Only command lines go into the history.
  if (use == LineUse::kCommand) history_.emplace_back(buffer);
  return true;
}

void FakeHost::ForgetLastLine() {
  if (!history_.empty()) history_.pop_back();
}

std::FILE* FakeHost::OpenFile(const std::string& name, const char* mode, FileOpenStatus& status) {
  return OpenFileResolved(name, mode, status);
}

std::optional<std::string> FakeHost::GetEnv(const char* name) {
  auto found = env_.find(name);
  if (found == env_.end()) return std::nullopt;
  return found->second;
}

FileOpenStatus FakeHost::ChangeDirectory(const std::string& path) {
  return directoryChanger ? directoryChanger(path) : ChangeDirectoryTo(path);
}

std::string FakeHost::CurrentDirectory() {
  return CurrentDirectoryPath();
}

DirectoryListing FakeHost::FindEntries(const std::string& pattern) {
  return directoryFinder ? directoryFinder(pattern) : FindDirectoryEntries(pattern);
}

ChildResult FakeHost::RunChildProgram(const std::string& program) {
  CheckBreak();
  childPrograms_.push_back(program);
  return childResult_;
}

void FakeHost::ClearScreen() {
  ++screenClears_;
  if (videoShown_) Video().Clear();
}

VideoMemory& FakeHost::Video() {
  // The buffer is made on first use, no smaller than kMinimumScreen, so a terminal size set after
  // that has no effect on it.
  if (!video_) {
    video_ = std::make_unique<VideoMemory>(std::max(terminalSize_.rows, kMinimumScreen.rows),
                                           std::max(terminalSize_.columns, kMinimumScreen.columns));
  }
  return *video_;
}

std::unique_ptr<SerialDevice> FakeHost::OpenSerialDevice(const std::string& path,
                                                         std::string& error) {
  if (deviceFactory) return deviceFactory(path, error);
  error = "no such device";
  return nullptr;
}

bool FakeHost::IsRealUart(const std::string& path) {
  return realUartCheck ? realUartCheck(path) : false;
}

}  // namespace zav
