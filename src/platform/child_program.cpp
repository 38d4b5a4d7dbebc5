#include "platform/child_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace zav {

namespace {

// Ignores SIGINT and SIGQUIT for its lifetime, then puts the previous
// dispositions back. While the child runs the terminal is in its own mode,
// so ctrl-C and ctrl-\ raise these signals here too unless the child took
// the terminal for a process group of its own; ctrl-\ would otherwise end
// this program with a core dump.
class IgnoredInterrupt {
 public:
  IgnoredInterrupt() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &previousInt_);
    ::sigaction(SIGQUIT, &ignore, &previousQuit_);
  }
  ~IgnoredInterrupt() {
    ::sigaction(SIGQUIT, &previousQuit_, nullptr);
    ::sigaction(SIGINT, &previousInt_, nullptr);
  }
  IgnoredInterrupt(const IgnoredInterrupt&) = delete;
  IgnoredInterrupt& operator=(const IgnoredInterrupt&) = delete;

 private:
  struct sigaction previousInt_ {};
  struct sigaction previousQuit_ {};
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
