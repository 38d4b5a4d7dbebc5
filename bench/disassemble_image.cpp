// Disassembles a binary image as one listing, for a side-by-side run with
// another disassembler (bench/disassembler_vs_d52.py).
//
//   disassemble_image IMAGE LISTING [RUNS]
//
// Reads IMAGE (at most 64 KiB, loaded at address 0), decodes it from the
// first byte to the last, one instruction after the other, and writes the
// listing lines to LISTING. The decoding into one text of all lines is
// timed RUNS times (default 25); the median is printed as
//   core_ms <milliseconds>
// Prints figures; passes or fails nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/disassembler.h"

namespace {

// The image's bytes as memory cells, with two cells of 0 past the end so the
// last instruction may look beyond it.
std::vector<uint16_t> ReadImage(const char* path) {
  std::vector<uint16_t> cells;
  if (std::FILE* file = std::fopen(path, "rb")) {
    int c;
    while (cells.size() < 0x10000 && (c = std::fgetc(file)) != EOF) {
      cells.push_back(static_cast<uint16_t>(c));
    }
    std::fclose(file);
  }
  return cells;
}

std::string Listing(const std::vector<uint16_t>& cells, size_t imageSize) {
  std::string text;
  text.reserve(imageSize * 40);
  zav::InstructionLine line;
  for (size_t address = 0; address < imageSize;) {
    const std::span<const uint16_t, 3> bytes(cells.data() + address, 3);
    address += static_cast<size_t>(
        zav::DisassembleInstruction(static_cast<uint16_t>(address), bytes, line));
    text.append(line.data());
    text.push_back('\n');
  }
  return text;
}

double MedianCoreMs(const std::vector<uint16_t>& cells, size_t imageSize, int runs) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const std::string text = Listing(cells, imageSize);
    const auto end = std::chrono::steady_clock::now();
    if (text.empty()) return -1;
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s IMAGE LISTING [RUNS]\n", argv[0]);
    return 2;
  }
  std::vector<uint16_t> cells = ReadImage(argv[1]);
  const size_t imageSize = cells.size();
  if (imageSize == 0) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  cells.resize(imageSize + 2, 0);
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 25;

  const std::string text = Listing(cells, imageSize);
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  std::printf("core_ms %.3f\n", MedianCoreMs(cells, imageSize, runs));
  return 0;
}
