// A page of the message window on a headless device: laying out and revealing four lines of 30
// kanji with ruby (the scenario's typed path) each frame, beside drawing the same four lines
// with the font alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/bench_device.h"
#include "device/graphics/resources/d3d_render_target.h"
#include "device/text/d3d_font.h"
#include "device/text/gdiplus_layer.h"
#include "device/text/message_font.h"
#include "script/message/message_log.h"
#include "script/message/text_runs.h"
#include "script/message_window/line_layout.h"
#include "script/message_window/message_window.h"
#include "script/message_window/page_commands.h"

namespace {

bool OpenDevice() {
  if (g_D3DApplication && g_D3DApplication->device) return true;  // the message font is set once
  if (!bench_support::OpenDevice({1280, 720})) return false;
  if (!GDIPLUS::IsStarted() && !GDIPLUS::Initialize()) return false;
  InitDefaultMessageFont();
  return true;
}

// Fifteen two-kanji words with their readings: 30 kanji.
std::string RubyLine(int row) {
  static const char* const kWords[] = {"{漢字/かんじ}", "{文章/ぶんしょう}", "{表示/ひょうじ}", "{速度/そくど}",
                                       "{計測/けいそく}"};
  std::string line;
  for (int i = 0; i < 15; ++i) line += kWords[(i + row) % 5];
  return line;
}

std::string PlainLine(int row) {
  static const char* const kWords[] = {"漢字", "文章", "表示", "速度", "計測"};
  std::string line = "　";
  for (int i = 0; i < 15; ++i) line += kWords[(i + row) % 5];
  return line;
}

void LayOutAndRevealAPageWithRuby(benchmark::State& state) {
  if (!OpenDevice()) return state.SkipWithError("no device");
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  std::vector<std::string> lines;
  for (int row = 0; row < 4; ++row) lines.push_back(RubyLine(row));
  for (auto _ : state) {
    device->BeginScene();
    CurrentMessageWindow().line_counter = 0;
    for (const std::string& line : lines) LayoutQueuedLine(line);
    RevealTextRuns(1000.0);
    device->EndScene();
    GetMessageWindow().current.lines.clear();
  }
  D3D_SetRenderTarget(nullptr);
  // The window's texture, planes and fonts go before the device does.
  ClearTextRuns();
  ResetMessageWindow(0);
  state.SetItemsProcessed(state.iterations() * 120);
}
BENCHMARK(LayOutAndRevealAPageWithRuby)->Unit(benchmark::kMicrosecond);

void DrawTheSameLinesWithTheFontAlone(benchmark::State& state) {
  if (!OpenDevice()) return state.SkipWithError("no device");
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  D3DFont* font = MessageWindowFont(0);
  if (!font) return state.SkipWithError("no font");
  std::vector<std::string> lines;
  for (int row = 0; row < 4; ++row) lines.push_back(PlainLine(row));
  for (auto _ : state) {
    device->BeginScene();
    float y = 500;
    for (const std::string& line : lines) {
      font->Draw(100, y, line.data(), line.data() + line.size());
      y += 40;
    }
    device->EndScene();
  }
  ResetMessageWindow(0);
  state.SetItemsProcessed(state.iterations() * 120);
}
BENCHMARK(DrawTheSameLinesWithTheFontAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
