// The screen's hot paths in a flood of received text: bytes through
// WindowPutChars into the terminal window (lines of 79 characters, so every
// line scrolls the window), and the renderer's work per update (nothing
// changed, one changed cell, the whole window changed). Figures only.
#include <benchmark/benchmark.h>

#include <string>

#include "context/zav.h"
#include "platform/video_renderer.h"
#include "screen/text_window.h"
#include "support/fake_host.h"

namespace zav {
namespace {

std::string FloodText(size_t bytes) {
  std::string text;
  for (int line = 0; text.size() < bytes; ++line) {
    std::string row = "line " + std::to_string(line) + " ";
    row.resize(79, static_cast<char>('a' + line % 26));
    text += row + "\r\n";
  }
  text.resize(bytes);
  return text;
}

void BM_WindowPutChars(benchmark::State& state) {
  FakeHost host;
  Zav zav(host);
  InitVideo(zav);
  OpenWindow(zav, -1, -1, 24, 80, 10, 0, FRAME_AT_ONCE);
  const std::string text = FloodText(1 << 20);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t chunk = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    for (size_t at = 0; at < text.size(); at += chunk) {
      WindowPutChars(zav, bytes + at, std::min(chunk, text.size() - at));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WindowPutChars)->Arg(1)->Arg(64)->Arg(4096);

void BM_WindowPutChar(benchmark::State& state) {
  FakeHost host;
  Zav zav(host);
  InitVideo(zav);
  OpenWindow(zav, -1, -1, 24, 80, 10, 0, FRAME_AT_ONCE);
  const std::string text = FloodText(1 << 20);
  for (auto _ : state) {
    for (char c : text) WindowPutChar(zav, static_cast<uint8_t>(c));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WindowPutChar);

// One render after `change` altered the cells; the output's size is shown.
template <typename Change>
void RenderAfter(benchmark::State& state, Change change) {
  VideoMemory video(25, 80);
  VideoRenderer renderer;
  std::string out;
  renderer.Render(video, {25, 80}, out);
  size_t sent = 0;
  int round = 0;
  for (auto _ : state) {
    change(video, ++round);
    out.clear();
    renderer.Render(video, {25, 80}, out);
    sent += out.size();
  }
  state.counters["bytes_sent"] =
      benchmark::Counter(static_cast<double>(sent) / static_cast<double>(state.iterations()));
}

void BM_RenderNothingChanged(benchmark::State& state) {
  RenderAfter(state, [](VideoMemory&, int) {});
}
BENCHMARK(BM_RenderNothingChanged);

void BM_RenderOneCell(benchmark::State& state) {
  RenderAfter(state, [](VideoMemory& v, int round) {
    v.Put(12, round % 80, static_cast<uint8_t>('a' + round % 26), 0x0A);
  });
}
BENCHMARK(BM_RenderOneCell);

void BM_RenderWholeWindow(benchmark::State& state) {
  RenderAfter(state, [](VideoMemory& v, int round) {
    for (int row = 0; row < 24; ++row) {
      v.Fill(row, 0, 79, static_cast<uint8_t>('a' + (row + round) % 26), 0x0A);
    }
  });
}
BENCHMARK(BM_RenderWholeWindow);

}  // namespace
}  // namespace zav

BENCHMARK_MAIN();
