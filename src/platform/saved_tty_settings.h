// A serial port's settings as found when the program opened it, put back on
// every way out.
//
// Principles of operation. The settings are read at construction and written
// back by `Restore` and the destructor, and also when the process ends without
// them: exit() (atexit), and the signals that end it (SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE, SIGABRT and the processor faults), whose handler puts back
// every port's settings, then the disposition found at start, and lets the
// signal take its course. A signal the program was started to ignore stays
// ignored. The handlers read a fixed table of slots that holds only data
// written before the slot is published, so they are safe at any moment.
//
// Only the terminal settings come back, exactly as found: HUPCL stays the
// user's choice (when it is set, the driver lowers DTR at the last close, as
// the user asked), and the modem lines are never switched here.
#pragma once

namespace zav {

class SavedTtySettings {
 public:
  // Reads the settings of `fd`; `Saved()` says whether that worked (a table
  // of 8 ports is full, or `fd` is no terminal).
  explicit SavedTtySettings(int fd);
  // Restores the settings and forgets them.
  ~SavedTtySettings();
  SavedTtySettings(const SavedTtySettings&) = delete;
  SavedTtySettings& operator=(const SavedTtySettings&) = delete;

  bool Saved() const { return slot_ >= 0; }
  // Puts the found settings back now (the program's own settings are lost);
  // false when that failed or nothing was saved.
  bool Restore() const;

 private:
  int slot_ = -1;
};

}  // namespace zav
