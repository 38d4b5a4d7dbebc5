// A pseudo-terminal pair for tests: the program opens the slave as its COM
// port, the test plays the peer on the master.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zav::testing {

class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return master_ >= 0; }
  const std::string& SlavePath() const { return slavePath_; }

  // Writes every byte to the master, waiting while the pty is full.
  bool Send(std::string_view bytes);
  // Reads from the master until `count` bytes came or `timeoutMs` passed.
  std::string Receive(size_t count, int timeoutMs);
  // What the master can read at once, without waiting.
  std::string ReceiveAvailable();
  // The speed the slave's line is set to, in baud (custom rates included).
  uint32_t SlaveBaud() const;
  // The speed the slave receives at (the same as SlaveBaud unless split).
  uint32_t SlaveInputBaud() const;

 private:
  int master_ = -1;
  std::string slavePath_;
};

}  // namespace zav::testing
