// The outbox of a network serial port: a write abandoned while the socket is
// full drops the data but never half an escape pair, and keeps control.
#include "platform/net_outbox.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace zav {
namespace {

// A connected TCP pair on 127.0.0.1 whose sending end has a small buffer:
// TCP takes bytes one by one, so the socket fills at any count.
struct TcpPair {
  int sender = -1;
  int receiver = -1;
  TcpPair() {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    sender = socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    setsockopt(sender, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address);
    receiver = accept(listener, nullptr, nullptr);
    close(listener);
  }
  ~TcpPair() {
    close(sender);
    close(receiver);
  }
  // Reads until `tail` has arrived or nothing comes for `idleMillis`.
  std::string ReadUntil(const std::string& tail, int idleMillis = 1000) {
    std::string all;
    char buffer[65536];
    pollfd readable{receiver, POLLIN, 0};
    while (all.size() < tail.size() || all.compare(all.size() - tail.size(), tail.size(), tail)) {
      if (poll(&readable, 1, idleMillis) <= 0) break;
      ssize_t n = recv(receiver, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      all.append(buffer, static_cast<size_t>(n));
    }
    return all;
  }
};

TEST(NetOutbox, DroppingUnsentDataLeavesWholePairsAndControl) {
  const std::string control = "\xFF\xFA\x2C\x0C\x02\xFF\xF0";
  const std::string pairs(1 << 22, '\xFF');
  bool cutInsideAPair = false;
  // Data bytes in front move where the socket's fill cuts the pairs.
  for (size_t lead = 0; lead < 4; ++lead) {
    SCOPED_TRACE(lead);
    TcpPair link;
    NetOutbox outbox;
    outbox.Add("ddd", lead, NetOutbox::Kind::kData);
    outbox.Add(pairs.data(), pairs.size(), NetOutbox::Kind::kEscape);
    outbox.Add("more data", 9, NetOutbox::Kind::kData);
    outbox.Add(control.data(), control.size(), NetOutbox::Kind::kControl);
    NetOutbox::Progress first = outbox.WriteWhatFits(link.sender);
    ASSERT_FALSE(first.empty) << "the socket took it all";
    cutInsideAPair = cutInsideAPair || (first.written - lead) % 2 == 1;
    outbox.DropUnsentData();
    std::string received;
    for (int round = 0; round < 100 && !outbox.Empty(); ++round) {
      received += link.ReadUntil(std::string(1, '\0'), 20);  // what has come so far
      outbox.WriteWhatFits(link.sender);
    }
    ASSERT_TRUE(outbox.Empty());
    received += link.ReadUntil(control);
    ASSERT_GE(received.size(), lead + control.size());
    EXPECT_EQ(received.substr(received.size() - control.size()), control);
    const size_t escapes = received.size() - lead - control.size();
    EXPECT_EQ(escapes % 2, 0u) << "half a pair was left on the wire";
    EXPECT_LT(escapes, pairs.size());
    EXPECT_EQ(received.find("more data"), std::string::npos);
  }
  if (!cutInsideAPair) GTEST_SKIP() << "the socket never filled inside a pair";
}

}  // namespace
}  // namespace zav
