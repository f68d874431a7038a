// The effect list's frame on the headless device: 2,000 plain effects, 10,000 billboards in four
// layers and 200 bolts updated and drawn layer by layer; beside it the same billboards drawn one
// call each, and a frame of the empty list (frame time, allocations per frame after the first).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "device/graphics/drawing/d3d_state_guards.h"
#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect.h"
#include "effect/effect_draw.h"
#include "effect/effect_globals.h"
#include "effect/effect_layer_states.h"
#include "effect/effect_list.h"
#include "effect/effect_update.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/resources/billboard_view.h"

namespace {

// Three benchmarks each build a scene on a headless device, run one frame by hand, then give the
// same frame lambda to RunCountedFrames. The scene sets the viewport, the camera and one shared
// texture; its frame function updates the effect list, then draws it layer by layer. That list is
// global, so the scene clears it on entry and on exit, and effects of one benchmark do not reach
// the next. The device is declared before the scene because the scene uses it in both its
// constructor and its destructor.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr bench_support::DeviceSettings kDevice{kWidth, kHeight, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE};
constexpr double kFrameTime = 1.0 / 60.0;
// At 1/60 a frame this is 60 billion frames, so no billboard or bolt runs out during a benchmark
// and the load stays the same.
constexpr double kForever = 1.0e9;
constexpr int kPlainEffects = 2000;
constexpr int kBillboards = 10000;
constexpr int kBolts = 200;
constexpr int kBillboardLayers[] = {0, 1, 4, 5};

// An effect that runs on and draws nothing: the list's own cost.
class PlainEffect : public efEffect::CEffect {
 public:
  // kRegisterInsert makes construction alone enter the effect in the list, which is why
  // AddPlainEffects can drop the pointer it gets from new.
  explicit PlainEffect(int layer)
      : CEffect(layer, efEffect::kEffectBaseGroup, efEffect::kEffectBaseGroup, 0.0, efEffect::kRegisterInsert) {}
  bool Update(double dt) override {
    benchmark::DoNotOptimize(dt);
    return true;
  }
};

class EffectScene {
 public:
  EffectScene() {
    efEffect::ClearEffects();
    const D3DVIEWPORT9 viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
    D3D_SetViewport(&viewport);
    D3D_SetPerspective(0.8f, static_cast<float>(kWidth) / kHeight, 1.0f, 500.0f);
    const D3DXVECTOR3 eye(0, 20, -60), at(0, 0, 0), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    GetBillboardView().Update();
    if (CreateTexture(32, 32, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_) == S_OK)
      texture_->ColorFill(nullptr, 0xC0FFE0A0);
  }
  // Billboards and bolts hold references to the texture, so the list is emptied first and the
  // scene's own reference goes after them.
  ~EffectScene() {
    efEffect::ClearEffects();
    D3DTexture::ReleaseSlot(&texture_);
    GetBillboardView() = SBillboardView{};
  }
  EffectScene(const EffectScene&) = delete;
  EffectScene& operator=(const EffectScene&) = delete;

  // MakeBillboards and AddBolts call AddRef through texture_ without a check, so callers ask this
  // first.
  bool ok() const { return texture_ != nullptr; }

  void AddPlainEffects() {
    for (int i = 0; i < kPlainEffects; ++i) new PlainEffect(i % efEffect::kEffectLayerCount);
  }

  // A grid of quads over the floor, a quarter in each layer.
  std::vector<CBillboard*> MakeBillboards() const {
    // The pointers come back without an owner: one benchmark hands them to CVertexMgr::Add, the
    // other wraps them in unique_ptr.
    std::vector<CBillboard*> billboards;
    for (int i = 0; i < kBillboards; ++i) {
      SBillboardDesc desc;
      // A hundred across, ten up, ten deep: i = 1234 gives x = 34 - 50 = -16, y = 12 % 10 = 2 and
      // z = 1 * 4 = 4.
      desc.position = D3DXVECTOR3(static_cast<float>(i % 100) - 50.0f, static_cast<float>(i / 100 % 10),
                                  static_cast<float>(i / 1000) * 4.0f);
      desc.width = desc.height = 0.4f;
      // The product wraps at 32 bits and the shift leaves 24 for the colour under full alpha: i =
      // 1 gives 0x9E3779B1, so 0xFF9E3779.
      desc.color = 0xFF000000u | (static_cast<uint32_t>(i) * 2654435761u >> 8);
      desc.uv[2] = desc.uv[3] = 1.0f;
      auto* billboard = new CBillboard(desc, kBillboardLayers[i % 4], kForever);
      billboard->texture = texture_;
      texture_->AddRef();
      billboards.push_back(billboard);
    }
    return billboards;
  }

  void AddBolts() {
    for (int i = 0; i < kBolts; ++i) {
      const float x = static_cast<float>(i % 20) * 4.0f - 40.0f;
      const float z = static_cast<float>(i / 20) * 4.0f;
      auto* bolt = new efEffect::CLightningVolt({x, 10.0f, z}, {x + 1.0f, 5.0f, z}, {x, 0.0f, z}, 0.3f, 0.0f, 0,
                                                kForever);
      bolt->texture = texture_;
      texture_->AddRef();
    }
  }

  static void UpdateAndDraw(IDirect3DDevice9Ex* device) {
    efEffect::UpdateEffects(kFrameTime);
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
    for (int layer = 0; layer < efEffect::kEffectLayerCount; ++layer)
      efEffect::DrawEffects(layer, efEffect::kEffectAllGroups);
    device->EndScene();
    device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  }

 private:
  D3DTexture* texture_ = nullptr;
};

void Report(benchmark::State& state, long frames) {
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_EffectListFrame(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  EffectScene scene;
  if (!device.ok() || !scene.ok()) {
    state.SkipWithError("no headless device");
    return;
  }
  scene.AddPlainEffects();
  for (CBillboard* billboard : scene.MakeBillboards()) CVertexMgr::Add(billboard);
  scene.AddBolts();
  // g_billboardDrawCalls runs on across frames, so the calls of one frame are the difference
  // around the first one.
  const uint32_t callsBefore = g_billboardDrawCalls;
  auto frame = [&] { EffectScene::UpdateAndDraw(device.device()); };
  frame();
  const uint32_t callsPerFrame = g_billboardDrawCalls - callsBefore;
  Report(state, bench_support::RunCountedFrames(state, frame));
  state.counters["billboard_draw_calls"] = callsPerFrame;
}
BENCHMARK(BM_EffectListFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BillboardsOneCallEach(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  EffectScene scene;
  if (!device.ok() || !scene.ok()) {
    state.SkipWithError("no headless device");
    return;
  }
  // Declared after the scene, so the billboards are destroyed while the texture and the device
  // still exist.
  std::vector<std::unique_ptr<CBillboard>> billboards;
  for (CBillboard* billboard : scene.MakeBillboards()) billboards.emplace_back(billboard);
  IDirect3DDevice9Ex* d = device.device();
  auto frame = [&] {
    d->BeginScene();
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
    {
      // The inner braces end these states before EndScene. Layer 0's states serve all 10,000
      // billboards, whichever layer they were built for.
      efEffect::effect_layer_states_t states(0);
      for (const auto& billboard : billboards) billboard->Draw();
    }
    d->EndScene();
    d->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  frame();
  Report(state, bench_support::RunCountedFrames(state, frame));
}
BENCHMARK(BM_BillboardsOneCallEach)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyEffectListFrame(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  EffectScene scene;
  if (!device.ok() || !scene.ok()) {
    state.SkipWithError("no headless device");
    return;
  }
  auto frame = [&] { EffectScene::UpdateAndDraw(device.device()); };
  // Nothing was added since the constructor cleared the list, so what remains is the clear, the
  // walk over the layers and the present.
  frame();
  Report(state, bench_support::RunCountedFrames(state, frame));
}
BENCHMARK(BM_EmptyEffectListFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
