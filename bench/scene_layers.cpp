// The scenario scene's frame: UpdateSceneLayers and DrawSceneLayers over 40 layers of 8 running
// pages each on the headless device (frame time, allocations per frame after the first), beside
// a plain draw of the same 40 quads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "device/sprite/scene_layer_create.h"
#include "device/sprite/scene_layers.h"
#include "script/scene_draw.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kLayers = 40;

// The layers hold the device's textures: they go before it does.
class Device : public bench_support::ScopedDevice {
 public:
  Device() : ScopedDevice({kWidth, kHeight, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE}) {}
  ~Device() { SceneLayerList().clear(); }
};

// Forty 160 x 90 colour layers, each with a label, six long pages running alongside each other
// (move, alpha, scale, rotation, tint, shake) and a long wait, so that every page stays active.
void BuildLayers() {
  SceneLayerList().clear();
  g_SceneGameArea = {0, 0, kWidth, kHeight};
  for (int i = 0; i < kLayers; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "layer%02d", i);
    CreateColorLayer(name, 0xC0406080u + static_cast<uint32_t>(i) * 0x010203u, i % 7, 160, 90);
    CLayer* layer = FindLayerPlane(name);
    layer->position.x = static_cast<float>((i % 8) * 160);
    layer->position.y = static_cast<float>((i / 8) * 144);
    layer->basePositionX = layer->position.x;
    layer->basePositionY = layer->position.y;
    std::vector<AnimePage>& pages = layer->pages;
    AnimePage label(17, 0, 0.0);
    label.text = "loop";
    pages.push_back(label);
    pages.emplace_back(2, 0, -1000.0, layer->position.x + 100.0f, layer->position.y + 50.0f);
    pages.emplace_back(4, 64, -1000.0);
    pages.emplace_back(5, 0, -1000.0, 1.5f, 0.5f);
    pages.emplace_back(6, 0, -1000.0, 90.0f, 0.0f);
    pages.emplace_back(16, 0xFFFF8040, -1000.0);
    pages.emplace_back(8, 0, -1000.0, 2.0f, 2.0f);
    pages.emplace_back(7, 0, 1000.0);
  }
}

void BM_SceneLayers40x8Pages(benchmark::State& state) {
  Device device;
  if (!device.ok()) {
    state.SkipWithError("no headless device");
    return;
  }
  BuildLayers();
  auto frame = [&] {
    UpdateSceneLayers(1.0 / 60.0);
    device.device()->BeginScene();
    DrawSceneLayers(1.0f);
    device.device()->EndScene();
    device.device()->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  frame();
  bench_support::RunCountedFrames(state, frame);
  state.counters["layers"] = static_cast<double>(SceneLayerList().size());
}
BENCHMARK(BM_SceneLayers40x8Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 40 quads drawn as they stand, without pages, sorting or scene states.
void BM_Plain40Quads(benchmark::State& state) {
  Device device;
  if (!device.ok()) {
    state.SkipWithError("no headless device");
    return;
  }
  BuildLayers();
  UpdateSceneLayers(1.0 / 60.0);
  auto frame = [&] {
    device.device()->BeginScene();
    device.device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    for (LayerEntry& entry : SceneLayerList()) entry.layer->Draw(true);
    device.device()->EndScene();
    device.device()->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  frame();
  bench_support::RunCountedFrames(state, frame);
}
BENCHMARK(BM_Plain40Quads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
