// Test support: collects everything written to a descriptor on a thread of
// its own, and lets a test wait (with a generous guard, never a sleep) until
// some text has arrived.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zav {

class FdCollector {
 public:
  // Reads `fd` until it reports its end; does not close it.
  explicit FdCollector(int fd) : fd_(fd), thread_([this] { Run(); }) {}
  ~FdCollector() { Stop(); }

  // Waits until the collected text contains `text` after position `from`;
  // false if it has not come within the guard time (the test then fails).
  bool WaitFor(const std::string& text, size_t from = 0) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] {
      return text_.find(text, from) != std::string::npos || ended_;
    }) && text_.find(text, from) != std::string::npos;
  }
  std::string Text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }
  size_t Size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_.size();
  }
  // Stops reading (the thread ends at its next wake-up).
  void Stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    thread_.join();
  }

 private:
  void Run() {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
      }
      struct pollfd p = {fd_, POLLIN, 0};
      // Short polls so that Stop is noticed; this is the helper's own loop,
      // not a wait inside the code under test.
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[4096];
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      std::lock_guard<std::mutex> lock(mutex_);
      if (n <= 0) {
        ended_ = true;
        changed_.notify_all();
        return;
      }
      text_.append(buffer, static_cast<size_t>(n));
      changed_.notify_all();
    }
  }

  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_;
  bool ended_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace zav
