#include "platform/child_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace zav {

namespace {

// Ignores SIGINT for its lifetime, then puts the previous disposition back.
class IgnoredInterrupt {
 public:
  IgnoredInterrupt() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &previous_);
  }
  ~IgnoredInterrupt() { ::sigaction(SIGINT, &previous_, nullptr); }
  IgnoredInterrupt(const IgnoredInterrupt&) = delete;
  IgnoredInterrupt& operator=(const IgnoredInterrupt&) = delete;

 private:
  struct sigaction previous_ {};
};

class SpawnAttributes {
 public:
  SpawnAttributes() {
    ::posix_spawnattr_init(&attributes_);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE}) sigaddset(&defaults, signal);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
    ::posix_spawnattr_setsigmask(&attributes_, &none);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* Get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

ChildResult ResultOf(int status) {
  ChildResult result;
  result.started = true;
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    result.exitStatus = 128 + WTERMSIG(status);
    result.killed = true;
  }
  return result;
}

}  // namespace

ChildResult SpawnAndWait(const std::string& program) {
  IgnoredInterrupt ignored;
  SpawnAttributes attributes;
  std::string name = program;
  char* argv[] = {name.data(), nullptr};
  pid_t pid = 0;
  int error = ::posix_spawnp(&pid, name.c_str(), nullptr, attributes.Get(), argv, environ);
  if (error != 0) {
    ChildResult failed;
    failed.error = error;
    return failed;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      ChildResult lost;
      lost.started = true;
      lost.error = errno;
      lost.exitStatus = -1;
      lost.killed = true;
      return lost;
    }
  }
  return ResultOf(status);
}

}  // namespace zav
