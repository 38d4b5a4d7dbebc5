#include "platform/saved_tty_settings.h"

#include <signal.h>
#include <termios.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace zav {

namespace {

constexpr std::array<int, 9> kEndingSignals = {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT,
                                               SIGSEGV, SIGBUS, SIGFPE,  SIGILL};

// One port's found settings. `fd` is published last, so a handler that sees
// it sees the settings too; -1 while the slot is free.
struct Slot {
  std::atomic<int> fd{-1};
  struct termios settings {};
};

struct Table {
  std::array<Slot, 8> slots;
  std::array<struct sigaction, kEndingSignals.size()> previous;
  std::mutex claimLock;  // claiming and freeing slots; never taken by a handler
  bool installed = false;
};

Table& TheTable() {
  static Table table;
  return table;
}

void RestoreSlot(Slot& slot) {
  int fd = slot.fd.load();
  if (fd < 0) return;
  while (::tcsetattr(fd, TCSANOW, &slot.settings) != 0 && errno == EINTR) {
  }
}

void RestoreAll() {
  int savedErrno = errno;
  for (Slot& slot : TheTable().slots) RestoreSlot(slot);
  errno = savedErrno;
}

bool IsProcessorFault(int signal, const siginfo_t* info) {
  bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
  return fault && info != nullptr && info->si_code > 0;
}

void OnEndingSignal(int signal, siginfo_t* info, void*) {
  RestoreAll();
  Table& table = TheTable();
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] == signal) ::sigaction(signal, &table.previous[i], nullptr);
  }
  // A fault raised by the processor happens again on return, now under the
  // previous disposition; a signal that was sent is sent again.
  if (!IsProcessorFault(signal, info)) ::raise(signal);
}

// Once per process, before the first slot is published.
void InstallHandlers(Table& table) {
  if (table.installed) return;
  table.installed = true;
  std::atexit(RestoreAll);
  struct sigaction action {};
  action.sa_sigaction = OnEndingSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    ::sigaction(kEndingSignals[i], nullptr, &table.previous[i]);
    if (table.previous[i].sa_handler == SIG_IGN) continue;
    ::sigaction(kEndingSignals[i], &action, nullptr);
  }
}

}  // namespace

SavedTtySettings::SavedTtySettings(int fd) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> hold(table.claimLock);
  for (size_t i = 0; i < table.slots.size(); ++i) {
    Slot& slot = table.slots[i];
    if (slot.fd.load() >= 0) continue;
    if (::tcgetattr(fd, &slot.settings) != 0) return;
    InstallHandlers(table);
    slot.fd.store(fd);
    slot_ = static_cast<int>(i);
    return;
  }
}

SavedTtySettings::~SavedTtySettings() {
  if (slot_ < 0) return;
  Restore();
  Table& table = TheTable();
  std::lock_guard<std::mutex> hold(table.claimLock);
  table.slots[static_cast<size_t>(slot_)].fd.store(-1);
}

bool SavedTtySettings::Restore() const {
  if (slot_ < 0) return false;
  Slot& slot = TheTable().slots[static_cast<size_t>(slot_)];
  int result;
  while ((result = ::tcsetattr(slot.fd.load(), TCSANOW, &slot.settings)) != 0 && errno == EINTR) {
  }
  return result == 0;
}

}  // namespace zav
