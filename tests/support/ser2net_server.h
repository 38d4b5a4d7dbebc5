// A network serial port server for tests: ser2net, started on 127.0.0.1 for
// one test, serving a device path (a pty) as a COM-PORT-OPTION port, a raw
// TCP port and a plain Telnet port (which refuses the COM-PORT-OPTION).
//
// `Start` reports false with `skipReason` set only when ser2net cannot run on
// this machine at all; everything else is a test failure.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace zav::testing {

class Ser2netServer {
 public:
  ~Ser2netServer() {
    Stop();
    if (!config_.empty()) std::filesystem::remove(config_);
  }

  // Starts ser2net for `device`; true when all three ports take connections
  // within 10 seconds.
  bool Start(const std::string& device, std::string& skipReason) {
    if (!FindProgram()) {
      skipReason = "ser2net is not installed (scripts/setup installs it)";
      return false;
    }
    if (comPort_ == 0) {
      comPort_ = FreePort();
      rawPort_ = FreePort();
      telnetPort_ = FreePort();
    }
    WriteConfig(device);
    pid_ = fork();
    if (pid_ == 0) {
      // ser2net's log lines would only clutter the test's output.
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      execl(program_.c_str(), program_.c_str(), "-n", "-u", "-c", config_.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid_ > 0 && AwaitPort(comPort_) && AwaitPort(rawPort_) && AwaitPort(telnetPort_);
  }

  // Ends the server at once (SIGKILL: as a server that dies or a link that
  // breaks; nothing closes the Telnet session politely).
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  std::string ComPortName() const { return "rfc2217://127.0.0.1:" + std::to_string(comPort_); }
  std::string RawPortName() const { return "tcp://127.0.0.1:" + std::to_string(rawPort_); }
  std::string PlainTelnetName() const {
    return "rfc2217://127.0.0.1:" + std::to_string(telnetPort_);
  }

  // A port on 127.0.0.1 that nothing listens on (for refused connections).
  static int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
  }

 private:
  bool FindProgram() {
    for (const char* candidate :
         {"/usr/sbin/ser2net", "/usr/bin/ser2net", "/usr/local/sbin/ser2net"}) {
      if (access(candidate, X_OK) == 0) {
        program_ = candidate;
        return true;
      }
    }
    return false;
  }

  void WriteConfig(const std::string& device) {
    config_ = (std::filesystem::temp_directory_path() / ("zav-ser2net-" + std::to_string(getpid()) +
                                                         "-" + std::to_string(comPort_) + ".yaml"))
                  .string();
    std::ofstream out(config_);
    const std::string connector = "  connector: serialdev," + device + ",9600n82,local\n";
    out << "%YAML 1.1\n---\n"
        << "connection: &com\n  accepter: telnet(rfc2217),tcp,127.0.0.1," << comPort_ << "\n"
        << connector << "  options:\n    kickolduser: true\n"
        << "connection: &raw\n  accepter: tcp,127.0.0.1," << rawPort_ << "\n"
        << connector << "  options:\n    kickolduser: true\n"
        << "connection: &plain\n  accepter: telnet,tcp,127.0.0.1," << telnetPort_ << "\n"
        << connector;
  }

  // Waits until something listens on `port`, without connecting: a
  // connection would open the device, and the server refuses the next one
  // while it is still closing it.
  static bool AwaitPort(int port) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<uint16_t>(port));
      bool taken = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
      close(fd);
      if (taken) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string program_;
  std::string config_;
  pid_t pid_ = -1;
  int comPort_ = 0;
  int rawPort_ = 0;
  int telnetPort_ = 0;
};

}  // namespace zav::testing
