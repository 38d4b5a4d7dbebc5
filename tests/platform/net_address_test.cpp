// Connecting to a network port: a name lookup that does not answer ends at
// the time limit with a message naming the host.
#include "platform/net_address.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace zav {
namespace {

// A lookup that hangs until the test lets it go, as one waiting for a name
// server that does not answer.
struct HangingLookup {
  std::mutex lock;
  std::condition_variable released;
  bool free = false;

  void Release() {
    std::lock_guard<std::mutex> hold(lock);
    free = true;
    released.notify_all();
  }
};

TEST(NetAddress, ANameLookupThatHangsEndsAtTheTimeLimitNamingTheHost) {
  auto hanging = std::make_shared<HangingLookup>();
  NameLookup lookup = [hanging](const char*, const char*, const addrinfo*, addrinfo**) {
    std::unique_lock<std::mutex> hold(hanging->lock);
    hanging->released.wait(hold, [&] { return hanging->free; });
    return EAI_AGAIN;
  };
  std::string error;
  auto address = ParseNetPortName("rfc2217://bench-server.example:4000", error);
  ASSERT_TRUE(address.has_value()) << error;
  int fd = -1;
  const auto start = std::chrono::steady_clock::now();
  ConnectOutcome outcome = ConnectWithTimeout(*address, 300, NetCancel{}, fd, error, lookup);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  hanging->Release();
  EXPECT_EQ(outcome, ConnectOutcome::kFailed);
  EXPECT_LT(took, 5.0);
  EXPECT_EQ(error, "no answer from the name lookup of bench-server.example within 0.3 seconds");
}

}  // namespace
}  // namespace zav
