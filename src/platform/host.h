// The host: every service the program takes from the operating system.
//
// Principles of operation. The shell was written for a machine whose BIOS
// counted timer ticks, buffered keys and listed serial ports. `Host` gives the
// same services on a modern system, and nothing outside src/platform talks to
// the operating system. There are two implementations: `RealHost` (terminal,
// clock, files and serial devices of this machine) and `FakeHost` (virtual
// clock, scripted keys and input, captured output) for tests.
//
// Waiting. The program's waits are loops over "is there a byte / a key / has
// the time passed"; every pass that found nothing calls `Idle(ticks)` with the
// ticks its deadline still lies ahead, which blocks until something may have
// changed: that many tick boundaries passed, a received byte (`Wake()`), a
// key, a signal, or the next event of a `TimedDevice`. So no wait spins, a
// wait with nothing happening wakes once at its deadline (not at every
// tick), and on the fake host a wait of many seconds costs no real time.
//
// Video cells. Terminal mode draws on `Video()`, a PC-style text screen of
// cells, and never writes escape sequences. While `ShowVideo(true)` is in
// force the host keeps the user's terminal showing those cells: before every
// wait (`Idle`, key and line reads) it sends what changed, and
// `RefreshVideo` does the same at most every few milliseconds for a loop
// that does not wait (a flood of received bytes). `ShowVideo(false)` gives
// the terminal back to line output; so do exit, fatal signals and child
// programs (which find a sane terminal, and the cells are repainted after).
//
// Ctrl-break. A SIGINT only sets a flag. The next `Idle`, `CheckBreak`, key
// read or line read throws `CtrlBreak`, which the main loop catches.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial_device.h"
#include "platform/video_memory.h"

namespace zav {

// Thrown at a poll point after ctrl-break (SIGINT) was seen.
struct CtrlBreak {};

// BIOS ticks: 18.2065 per second, counted from local midnight, wrapping here.
inline constexpr uint32_t kTicksPerDay = 0x1800B0;
inline constexpr double kTicksPerSecond = 18.2065;
inline constexpr uint64_t kNoEvent = UINT64_MAX;

// Something that must act at moments of host time without a thread of its own
// (the simulated part's wire). `Idle` never sleeps past `NextEventMicros()`
// and calls `RunUntil(now)` after each wake-up.
class TimedDevice {
 public:
  virtual ~TimedDevice() = default;
  // Host time (`Host::NowMicros`) of the next thing this device will do, or kNoEvent.
  virtual uint64_t NextEventMicros() = 0;
  // Do everything due up to and including `micros`.
  virtual void RunUntil(uint64_t micros) = 0;
};

// Outcome of opening a file.
struct FileOpenStatus {
  int error = 0;          // errno of the failure, 0 on success
  bool critical = false;  // a device-level failure (EIO, ENOSPC, EROFS, ...)
};

// One entry that a directory search found.
struct DirectoryEntry {
  std::string name;  // as the file system gives it
  bool isDirectory = false;
};

// What a directory search found, in the order a find-first/find-next walk
// gives it; `status` is what went wrong after the last entry (error 0: the
// walk came to its end).
struct DirectoryListing {
  std::vector<DirectoryEntry> entries;
  FileOpenStatus status;
};

// How a child program went.
struct ChildResult {
  bool started = false;  // false: it could not be run; `error` says why
  int error = 0;         // errno of the failure to start
  int exitStatus = 0;    // its exit code, or 128 + the signal that ended it
  bool killed = false;   // it did not end by itself (a signal, or lost track of)
};

struct LocalDateTime {
  int year, month, day;                  // 1998, 1-12, 1-31
  int hour, minute, second, hundredths;  // 0-23, 0-59, 0-59, 0-99
};

// What a line read is for: only command lines go into the line-editing
// history, so answers to a dialogue (bytes for EDIT, configuration values)
// are not recalled among commands.
enum class LineUse { kCommand, kAnswer };

class Host {
 public:
  virtual ~Host() = default;

  // --- time ---
  // The BIOS tick count: ticks since local midnight, 0 .. kTicksPerDay-1.
  virtual uint32_t Ticks() = 0;
  // Monotonic microseconds, for devices that model time finer than ticks.
  virtual uint64_t NowMicros() = 0;
  // Blocks until the tick count has moved on `ticks` times (at least once)
  // or an event arrived (see above). May return early, never after the
  // deadline by more than the host's timer slack. Throws CtrlBreak when
  // ctrl-break is pending.
  virtual void Idle(uint16_t ticks) = 0;
  // Idle until the next tick boundary at the latest.
  void Idle() { Idle(1); }
  // As Idle, with the deadline in host time (NowMicros): for a wait that
  // ends between two ticks.
  virtual void IdleUntilMicros(uint64_t micros) = 0;
  // Thread-safe: makes a blocked or the next `Idle` return at once.
  virtual void Wake() = 0;
  // Throws CtrlBreak when ctrl-break is pending (and clears it).
  virtual void CheckBreak() = 0;
  virtual void AddTimedDevice(TimedDevice* device) = 0;
  virtual void RemoveTimedDevice(TimedDevice* device) = 0;
  virtual LocalDateTime Now() = 0;
  // Seconds since 1970, for seeding.
  virtual int64_t CalendarTime() = 0;

  // --- keyboard (PC key codes: extended keys as 0 then the scan code) ---
  // When standard input is not a terminal no key is ever waiting.
  virtual bool KeyAvailable() = 0;
  // The first waiting key's code without taking it, or -1 when none waits.
  virtual int PeekKey() = 0;
  // Waits for a key (idle-blocking). Without a terminal: the next byte of
  // standard input, or 0Dh at its end.
  virtual uint8_t ReadKey() = 0;

  // --- console ---
  virtual void WriteStdout(std::string_view text) = 0;
  // Shows `prompt` and reads one piece of a line: at most `capacity`-1
  // characters, stopping after a newline (kept). A longer line is handed out
  // in further pieces by later calls. Returns false at the end of input.
  // On a terminal the line can be edited and recalled from history.
  virtual bool ReadLine(const char* prompt, char* buffer, size_t capacity, LineUse use) = 0;
  // Takes the command line just read out of the history that the editing
  // recalls (a line that holds a secret). Hosts without history do nothing.
  virtual void ForgetLastLine() {}
  virtual bool StdinIsTerminal() = 0;
  // Standard error, where a progress line may stand while it is a terminal.
  // Hosts without one have no terminal there and write nothing.
  virtual bool StderrIsTerminal() { return false; }
  virtual void WriteStderr(std::string_view text) { (void)text; }
  // Raw keys: ctrl-C becomes the key 03h instead of ctrl-break (for terminal
  // mode, which sends it to the target). Off: ctrl-C is ctrl-break. Hosts
  // without a terminal have nothing to switch.
  virtual void SetRawKeys(bool raw) { (void)raw; }

  // --- files ---
  // Opens `name` with a stdio mode; path components are matched without
  // regard to case when the exact name does not exist. nullptr on failure.
  virtual std::FILE* OpenFile(const std::string& name, const char* mode,
                              FileOpenStatus& status) = 0;
  virtual std::optional<std::string> GetEnv(const char* name) = 0;

  // --- directories (DOS paths: "\" or "/" separators, a leading "x:" ignored) ---
  // Changes the current directory; error 0 on success.
  virtual FileOpenStatus ChangeDirectory(const std::string& path) = 0;
  // The current directory as a full path ("" when it cannot be read).
  virtual std::string CurrentDirectory() = 0;
  // The entries matching a DOS wildcard pattern in one directory (see
  // platform/directory_access.h): hidden names are left out, "." and ".."
  // are listed by every directory but the root.
  virtual DirectoryListing FindEntries(const std::string& pattern) = 0;

  // --- child program and screen ---
  // Runs `program` (a path, or a name looked up in PATH) with no arguments
  // and this program's environment, and blocks until it ends. The terminal
  // is in its original mode meanwhile, and ctrl-C goes to the child alone.
  virtual ChildResult RunChildProgram(const std::string& program) = 0;
  // Blanks the whole screen and homes the cursor (the cells and their
  // cursor while they are shown); nothing when standard output is not a
  // terminal.
  virtual void ClearScreen() = 0;

  // --- video cells ---
  // The screen's cells, made at the first call as large as the terminal is
  // then, and never smaller than kMinimumScreen (80x25); the size stays for
  // the run.
  virtual VideoMemory& Video() = 0;
  // The size of the user's terminal now; {0, 0} when keys or output do not
  // come from / go to a terminal (terminal mode cannot run there).
  virtual ScreenSize TerminalSize() = 0;
  // Shows the cells on the terminal from now on (true), or gives the terminal
  // back to line output (false). Without a terminal the cells still change
  // and nothing is shown.
  virtual void ShowVideo(bool shown) = 0;
  // Brings the terminal up to date with the cells when the last update is a
  // few milliseconds old; cheap to call after every round of a busy loop.
  virtual void RefreshVideo() = 0;

  // --- serial devices ---
  // Opens a character device (a UART, a USB adapter, a pty) or a network
  // serial port ("rfc2217://HOST:PORT", "tcp://HOST:PORT"). nullptr with
  // `error` set on failure. Connecting to a network port can take seconds:
  // ctrl-break ends it by throwing CtrlBreak.
  virtual std::unique_ptr<SerialDevice> OpenSerialDevice(const std::string& path,
                                                         std::string& error) = 0;
  // Whether `path` is a serial port with real hardware behind it.
  virtual bool IsRealUart(const std::string& path) = 0;
};

}  // namespace zav
