// The glyph cache on a headless device: drawing 2,000 characters of mixed kana and kanji per
// frame from a warm cache, and rasterising 1,000 glyphs not seen before.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/support/bench_device.h"
#include "device/text/d3d_font.h"
#include "device/text/gdiplus_layer.h"

namespace {

bool OpenDevice() {
  if (!bench_support::OpenDevice({320, 200})) return false;
  return GDIPLUS::IsStarted() || GDIPLUS::Initialize();
}

D3DFont* MakeFont(uint32_t cacheSize) {
  D3DFont::SDescription d{};
  d.logFont.lfHeight = 24;
  d.logFont.lfWeight = 400;
  d.logFont.lfCharSet = SHIFTJIS_CHARSET;
  d.logFont.lfQuality = 4;
  std::strcpy(d.logFont.lfFaceName, "ＭＳ ゴシック");
  d.flags = D3DFont::kNoSheet;
  D3DFont* font = nullptr;
  return SUCCEEDED(CreateD3DFont(&d, &font, cacheSize)) ? font : nullptr;
}

// Double-byte codes of hiragana (lead 0x82) and the first kanji rows (leads 0x88-0x8F).
std::vector<uint16_t> Codes(size_t count) {
  std::vector<uint16_t> codes;
  for (int lead : {0x82, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F}) {
    for (int trail = lead == 0x82 ? 0x9F : 0x9F; trail <= 0xFC && codes.size() < count; ++trail)
      codes.push_back(static_cast<uint16_t>(lead | (trail << 8)));
    for (int trail = 0x40; trail <= 0x7E && codes.size() < count && lead != 0x82; ++trail)
      codes.push_back(static_cast<uint16_t>(lead | (trail << 8)));
  }
  return codes;
}

void WarmFrameOf2000Characters(benchmark::State& state) {
  if (!OpenDevice()) return state.SkipWithError("no device");
  D3DFont* font = MakeFont(1024);
  if (!font) return state.SkipWithError("no font");
  const std::vector<uint16_t> distinct = Codes(300);  // fits the cache: nothing is evicted
  // Twenty lines of a hundred characters, in code page 932 bytes (lead byte first).
  std::vector<std::string> lines(20);
  for (size_t i = 0; i < 2000; ++i) {
    const uint16_t code = distinct[(i * 7) % distinct.size()];
    lines[i / 100] += static_cast<char>(code & 0xFF);
    lines[i / 100] += static_cast<char>(code >> 8);
  }
  for (uint16_t code : distinct) font->shared->Glyph(code);
  font->shared->UploadCache();
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  for (auto _ : state) {
    device->BeginScene();
    float y = 0;
    for (const std::string& line : lines) {
      font->Draw(0, y, line.data(), line.data() + line.size());
      y += 10;
    }
    device->EndScene();
  }
  state.SetItemsProcessed(state.iterations() * 2000);
  font->Release();
}
BENCHMARK(WarmFrameOf2000Characters)->Unit(benchmark::kMicrosecond);

void Rasterise1000NewGlyphs(benchmark::State& state) {
  if (!OpenDevice()) return state.SkipWithError("no device");
  const std::vector<uint16_t> codes = Codes(1000);
  for (auto _ : state) {
    state.PauseTiming();
    D3DFont* font = MakeFont(2048);
    state.ResumeTiming();
    for (uint16_t code : codes) font->shared->AddGlyph(code);
    font->shared->UploadCache();
    state.PauseTiming();
    font->Release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codes.size()));
}
BENCHMARK(Rasterise1000NewGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
