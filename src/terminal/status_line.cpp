/*
 * Builds the terminal-mode status text from the open port's divisor and DTR flag, the capture flag
 * and the free capture space. It then pads or cuts that text into 80 cells of one attribute and
 * writes them to the bottom screen row.
 */
#include "terminal/status_line.h"

#include <cstdio>

#include "screen/text_window.h"
#include "serial/baud_rate_text.h"
#include "terminal/capture_buffer.h"

namespace zav {

namespace {

constexpr const char* kOnOffText[2] = {"OFF", "ON "};

}  // namespace

std::string StatusLineText(const Zav& zav) {
  const PortSettings& settings = zav.portSettings[zav.port.number];
  // No port has no speed; a divisor of 0 has no rate to show.
  std::string speed = settings.divisor == 0 ? "        " : FormatBaudRate(settings.divisor);
  char text[160];
  // Only a flag of exactly 1 shows "ON ". Its trailing blank keeps both words three wide, so the
  // fields after them stay in place.
  std::snprintf(text, sizeof text,
                "    Com:%1d    Speed:%s    Dtr:%s    Capture:%s    Free Memory:%4dK",
                zav.port.number, speed.c_str(), kOnOffText[settings.dtr == 1 ? 1 : 0],
                kOnOffText[zav.capture.captureOn == 1 ? 1 : 0], CaptureFreeK(zav));
  return text;
}

std::array<VideoCell, kStatusLineWidth> StatusLineCells(const std::string& text) {
  std::array<VideoCell, kStatusLineWidth> cells;
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i].character = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    cells[i].attribute = kStatusLineAttribute;
  }
  return cells;
}

void DrawStatusLine(Zav& zav) {
  auto cells = StatusLineCells(StatusLineText(zav));
  PutScreenCells(zav, kStatusLineRow, 0, cells);
}

}  // namespace zav
