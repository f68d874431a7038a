// Walkers on the sample field's walk collision "SMP01wayB" (loaded from the sample archive):
// 1,000 walkers of radius 0.1, spread over the room, the ramp and the landing, each moved once a
// frame with MoveWalkerStepped, walking north-east and south-west in turns and bumping into the
// walls; and the effect test's frame on the sample field, its figure walked east and west in
// turns by the arrow keys and the scene drawn on the headless device. Time per frame, and the
// allocations a warm frame makes (none).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "bench/support/sample_archive.h"
#include "device/sound/direct_sound.h"
#include "effect/effect_list.h"
#include "model/collision/collision_load.h"
#include "model/collision/walker.h"
#include "model/skinning/skinning_pool.h"
#include "scene3d/brannit/eff_test_process.h"
#include "scene3d/brannit/game_main.h"
#include "vlib/files/resource_names.h"

namespace {

constexpr int kWalkers = 1000;

struct ReleaseCollision {
  void operator()(CollisionMesh* mesh) const { mesh->Release(); }
};

void BM_MoveWalkersStepped(benchmark::State& state) {
  CollisionMesh* loaded = nullptr;
  if (!bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK) ||
      FAILED(Collision_Load(&loaded, GetResourcePathA(20, "SMP01wayB")))) {
    state.SkipWithError("the sample collision does not load");
    return;
  }
  const std::unique_ptr<CollisionMesh, ReleaseCollision> mesh(loaded);
  std::vector<SWalker> walkers(kWalkers);
  for (int i = 0; i < kWalkers; ++i) {
    SWalker& walker = walkers[static_cast<size_t>(i)];
    walker = SWalker{};
    walker.radius = 0.1f;
    walker.height = 4.0f;
    walker.face = walker.wallFace = walker.wallEdge = -1;
    walker.carried[0] = walker.carried[1] = walker.carried[2] = -1;
    const D3DXVECTOR3 at(0.25f + 0.0097f * static_cast<float>(i), 0.0f, 0.25f + 0.0015f * static_cast<float>(i));
    if (PlaceWalker(mesh.get(), &walker, at) < 0) {
      state.SkipWithError("a walker finds no floor");
      return;
    }
  }
  long frame = 0;
  const auto moveAll = [&] {
    // Half a second each way at 12 units a second, a frame being 1/60 s: two full steps and a
    // rest each frame.
    const float east = (frame / 30) % 2 == 0 ? 0.2f : -0.2f;
    for (SWalker& walker : walkers) MoveWalkerStepped(mesh.get(), &walker, D3DXVECTOR3(east, 0.0f, 0.3f * east));
    ++frame;
  };
  moveAll();
  state.counters["walkers"] = kWalkers;
  bench_support::RunCountedFrames(state, moveAll);
}
BENCHMARK(BM_MoveWalkersStepped)->Unit(benchmark::kMicrosecond);

struct ReleaseProcess {
  void operator()(CProcess* process) const { process->Release(); }
};

void BM_EffTestFrame(benchmark::State& state) {
  bench_support::ScopedDevice device(bench_support::DeviceSettings{640, 360, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE});
  if (!device.ok() || !bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK) || FAILED(DirectSound::Initialize())) {
    state.SkipWithError("no headless device, sound or sample archive");
    return;
  }
  static InputSnapshot input;
  brannit::camera_input_links_t links;
  links.snapshot = []() -> const InputSnapshot* { return &input; };
  brannit::set_camera_input_links(std::move(links));
  {
    const std::unique_ptr<brannit::CEffTestProc, ReleaseProcess> process(brannit::CreateEffTestProcess(nullptr));
    if (!process->main->Create("SMP01", "ENEMY\\UNIT21000140")) {
      state.SkipWithError("the effect test did not build on the sample field");
      return;
    }
    long frame = 0;
    const auto step = [&] {
      // Half a second east, half a second west.
      const bool east = (frame / 30) % 2 == 0;
      input.keys[0x27] = east ? kInputDown : 0;
      input.keys[0x25] = east ? 0 : kInputDown;
      process->update(1.0 / 60.0);
      device.device()->BeginScene();
      process->draw();
      device.device()->EndScene();
      device.device()->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
      input.previous_keys = input.keys;
      ++frame;
    };
    for (int warm = 0; warm < 60; ++warm) step();
    bench_support::RunCountedFrames(state, step);
    state.counters["figure_x"] = process->main->character.lock()->GetPosition()->x;
  }
  brannit::restore_default_camera_input_links();
  efEffect::ClearEffects();
  ShutdownModelObjects();
  DestroyDirectSound();
}
BENCHMARK(BM_EffTestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
