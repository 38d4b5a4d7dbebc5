// A program run by a test with its standard input and output on pipes: the
// test types lines and reads what it printed, with a time limit on every wait.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace zav::testing {

// A running program with its standard input and output on pipes.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::string& environment) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(in[1]);
      close(out[0]);
      if (!environment.empty()) putenv(const_cast<char*>(environment.c_str()));
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~ChildProcess() {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  void Send(const std::string& text) {
    ASSERT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Reads until `text` has appeared (after what earlier calls consumed) or
  // `seconds` passed; returns what was read.
  std::string ReadUntil(const std::string& text, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (seen_.find(text, consumed_) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd p{output_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(output_, buffer, sizeof buffer);
      if (n <= 0) break;
      seen_.append(buffer, static_cast<size_t>(n));
    }
    size_t found = seen_.find(text, consumed_);
    size_t end = found == std::string::npos ? seen_.size() : found + text.size();
    std::string part = seen_.substr(consumed_, end - consumed_);
    consumed_ = end;
    return part;
  }
  // Everything until the program ends (or `seconds` pass).
  std::string ReadToEnd(int seconds) { return ReadUntil(std::string(1, '\0'), seconds); }
  // The first line the program printed (zav-sim's pty path).
  std::string FirstLine() {
    std::string line = ReadUntil("\n", 20);
    return line.empty() ? line : line.substr(0, line.size() - 1);
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string seen_;
  size_t consumed_ = 0;
};

}  // namespace zav::testing
