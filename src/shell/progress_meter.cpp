#include "shell/progress_meter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zav {

namespace {

constexpr uint64_t kFirstShowMicros = 500000;
constexpr uint64_t kRedrawMicros = 250000;
// Less room than this on the row's right and the line is not shown at all.
constexpr int kLeastRoom = 24;

// Moves to where the progress line goes and erases from there on: after
// the text standard output left on the row (PROGRAM's "Loading..."), which
// stays, or from the row's start.
std::string EraseFromProgressStart(const Zav& zav) {
  const unsigned column = zav.shell.consoleColumn;
  if (column == 0) return "\r\x1b[K";
  return "\r\x1b[" + std::to_string(column) + "C\x1b[K";
}

// Room on the row after the console's text, one column kept free so the
// line never wraps; unbounded when the terminal's width is unknown.
int RoomOnRow(Zav& zav) {
  const int columns = zav.host.TerminalSize().columns;
  if (columns == 0) return INT32_MAX;
  return columns - 1 - zav.shell.consoleColumn;
}

}  // namespace

ProgressMeter::ProgressMeter(Zav& zav, const char* what, uint32_t total)
    : zav_(zav),
      what_(what),
      total_(total),
      enabled_(total > 0 && zav.host.StderrIsTerminal()),
      startMicros_(zav.host.NowMicros()) {}

ProgressMeter::~ProgressMeter() {
  EraseProgress(zav_);
}

void ProgressMeter::Advance(uint32_t bytes) {
  done_ = std::min(total_, done_ + bytes);
  if (!enabled_ || zav_.shell.terminalMode == 1) return;
  const uint64_t now = zav_.host.NowMicros();
  if (now - startMicros_ < kFirstShowMicros) return;
  if (zav_.shell.progressShown && now - drawnMicros_ < kRedrawMicros) return;
  Draw(now);
}

void ProgressMeter::Draw(uint64_t now) {
  const int room = RoomOnRow(zav_);
  if (room < kLeastRoom) return;
  const double seconds = static_cast<double>(now - startMicros_) / 1e6;
  const double rate = done_ / seconds;
  char text[128];
  int length = std::snprintf(text, sizeof text, "   %s: %u of %u bytes, %.0f bytes/s",
                             what_.c_str(), done_, total_, rate);
  if (rate >= 1 && length > 0 && static_cast<size_t>(length) < sizeof text) {
    const auto left = static_cast<unsigned>((total_ - done_) / rate + 0.5);
    std::snprintf(text + length, sizeof text - static_cast<size_t>(length), ", %u:%02u left",
                  left / 60, left % 60);
  }
  std::string shown = text;
  if (shown.size() > static_cast<size_t>(room)) shown.resize(static_cast<size_t>(room));
  zav_.host.WriteStderr(EraseFromProgressStart(zav_) + shown);
  zav_.shell.progressShown = true;
  drawnMicros_ = now;
}

void EraseProgress(Zav& zav) {
  if (!zav.shell.progressShown) return;
  zav.host.WriteStderr(EraseFromProgressStart(zav));
  zav.shell.progressShown = false;
}

}  // namespace zav
