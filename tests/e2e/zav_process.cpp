/*
 * Starts the built zav and zav-sim programs as child processes and talks to them over pipes in
 * real time. ZavSimProcess takes the pty path from the first line zav-sim prints. ZavProcess puts
 * zav's standard output and standard error on one pipe and collects everything read into output_.
 * Count, AwaitCount and Wait read or search that buffer. All timing uses NowMillis, which runs on
 * the monotonic clock, so wall-clock changes do not move deadlines.
 */
#include "e2e/zav_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace zav::testing {

namespace {

// Polls in 200 ms slices so the deadline is checked even when nothing arrives. Stops at a newline
// (not kept), at end of file or on a read error.
std::string ReadFirstLine(int fd, int timeoutMs) {
  std::string line;
  const int64_t end = NowMillis() + timeoutMs;
  char c;
  while (NowMillis() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    if (read(fd, &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  return line;
}

// Only the first '=' splits a pair, so "A=b=c" sets A to "b=c". Tokens with no '=' are skipped,
// and a value cannot contain blanks.
void PutEnvironment(const std::string& environment) {
  std::istringstream pairs(environment);
  std::string pair;
  while (pairs >> pair) {
    size_t equals = pair.find('=');
    if (equals != std::string::npos)
      setenv(pair.substr(0, equals).c_str(), pair.c_str() + equals + 1, 1);
  }
}

}  // namespace

int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

ZavSimProcess::ZavSimProcess(const char* options) {
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl(ZAV_SIM_BINARY, ZAV_SIM_BINARY, options, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  // If zav-sim fails to start or prints nothing within 20 s, the path stays "".
  if (pid_ > 0) path_ = ReadFirstLine(out[0], 20000);
  close(out[0]);
  // Keeps only a path that begins with "/dev/", so any other first line gives SlavePath() == "".
  if (path_.rfind("/dev/", 0) != 0) path_.clear();
}

ZavSimProcess::~ZavSimProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

void ZavSimProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Setting pid_ to -1 keeps the destructor from signalling or waiting for a process that has
  // already been reaped.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

ZavProcess::ZavProcess(const std::string& environment, const std::string& folder) {
  int in[2], out[2];
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    // The child closes all four pipe ends after dup2. A write end left open in zav would keep its
    // standard input from ever reaching end of file.
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    // The environment is set only in the child, so the test process's own environment is
    // unchanged.
    PutEnvironment(environment);
    // Exit status 126 means the folder could not be entered, and 127 means exec failed.
    if (chdir(folder.c_str()) != 0) _exit(126);
    execl(ZAV_BINARY, ZAV_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  input_ = in[1];
  output_fd_ = out[0];
  // Close-on-exec keeps later children, such as a second ZavProcess, from inheriting the input's
  // write end. If they did, CloseInput would not give zav end of file.
  fcntl(input_, F_SETFD, FD_CLOEXEC);
  fcntl(output_fd_, F_SETFD, FD_CLOEXEC);
}

ZavProcess::~ZavProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseInput();
  if (output_fd_ >= 0) close(output_fd_);
}

void ZavProcess::Send(const std::string& text) {
  if (input_ >= 0 && write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    std::perror("writing to zav");
  }
}

void ZavProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

void ZavProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

long ZavProcess::ReadSome(int timeoutMs) {
  pollfd p{output_fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return 0;
  char buffer[4096];
  ssize_t n = read(output_fd_, buffer, sizeof buffer);
  if (n <= 0) return -1;
  output_.append(buffer, static_cast<size_t>(n));
  return n;
}

size_t ZavProcess::Count(const std::string& text) const {
  size_t count = 0;
  // Searching resumes one character after each match, so overlapping matches count: "aa" occurs
  // twice in "aaa".
  for (size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1)) {
    ++count;
  }
  return count;
}

bool ZavProcess::AwaitCount(const std::string& text, size_t count, int timeoutMs) {
  const int64_t end = NowMillis() + timeoutMs;
  while (Count(text) < count) {
    int64_t left = end - NowMillis();
    // ReadSome returns 0 on a quiet timeout and the loop tries again with the time left. When the
    // output has ended (-1), only what has been read so far decides the result.
    if (left <= 0 || ReadSome(static_cast<int>(left)) < 0) return Count(text) >= count;
  }
  return true;
}

int ZavProcess::Wait(int timeoutMs) {
  const int64_t end = NowMillis() + timeoutMs;
  int status = 0;
  // ReadSome(20) both paces this loop and drains the pipe, so zav never blocks writing output
  // while it is being waited for. After the deadline, SIGKILL is sent on every pass until the
  // child is reaped.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (NowMillis() >= end) kill(pid_, SIGKILL);
    ReadSome(20);
  }
  pid_ = -1;
  // Collects output still in the pipe after the exit, until 100 ms pass with nothing more or the
  // output ends.
  while (ReadSome(100) > 0) {
  }
  // For example, a child killed by SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

uint64_t WriteHexImage(const std::string& path, uint32_t size) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return 0;
  uint64_t characters = 0;
  for (uint32_t address = 0; address < size; address += 16) {
    char line[64];
    int n = std::snprintf(line, sizeof line, ":10%04X00", address);
    // The checksum covers the count byte, both address bytes and the data, with record type 00
    // adding nothing. The byte written after the data is the two's complement of the sum's low
    // byte.
    unsigned sum = 0x10 + (address >> 8) + (address & 0xFF);
    for (uint32_t i = 0; i < 16; ++i) {
      unsigned byte = ((address + i) * 7 + (address >> 8)) & 0xFF;
      sum += byte;
      n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%02X", byte);
    }
    std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%02X",
                  (0x100 - (sum & 0xFF)) & 0xFF);
    std::fprintf(file, "%s\n", line);
    // Each data record has 43 characters plus one for its line end, so 44 in all. With size 32 the
    // result is 2 × 44 + 12 = 100. A size that is not a multiple of 16 is rounded up to a whole
    // record.
    characters += std::string(line).size() + 1;
  }
  std::fprintf(file, ":00000001FF\n");
  // Eleven characters of the end record plus its line end.
  characters += 12;
  std::fclose(file);
  return characters;
}

}  // namespace zav::testing
