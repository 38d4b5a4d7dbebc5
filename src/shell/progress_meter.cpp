#include "shell/progress_meter.h"

#include <algorithm>
#include <cstdio>

namespace zav {

namespace {

constexpr uint64_t kFirstShowMicros = 500000;
constexpr uint64_t kRedrawMicros = 250000;
constexpr char kErase[] = "\r\x1b[K";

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
  const double seconds = static_cast<double>(now - startMicros_) / 1e6;
  const double rate = done_ / seconds;
  char text[128];
  int length = std::snprintf(text, sizeof text, "%s   %s: %u of %u bytes, %.0f bytes/s", kErase,
                             what_.c_str(), done_, total_, rate);
  if (rate >= 1 && length > 0 && static_cast<size_t>(length) < sizeof text) {
    const auto left = static_cast<unsigned>((total_ - done_) / rate + 0.5);
    std::snprintf(text + length, sizeof text - static_cast<size_t>(length), ", %u:%02u left",
                  left / 60, left % 60);
  }
  zav_.host.WriteStderr(text);
  zav_.shell.progressShown = true;
  drawnMicros_ = now;
}

void EraseProgress(Zav& zav) {
  if (!zav.shell.progressShown) return;
  zav.host.WriteStderr(kErase);
  zav.shell.progressShown = false;
}

}  // namespace zav
