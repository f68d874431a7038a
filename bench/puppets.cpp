// A battle's puppets in one frame: 100 sample figures advanced by the core, placed by their
// pre-render hooks and their round shadows drawn in the shared batch, each carrying the sample
// sword in accessory slot 0, beside the same figures without shadow or accessory. Frames per
// second, and the allocations of a frame after the first few (the path should allocate nothing).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "bench/support/sample_archive.h"
#include "model/skinning/skinning_pool.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"
#include "scene3d/shadow.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kPuppets = 100;
constexpr const char* kFigure = "ENEMY\\UNIT0000000A";

constexpr bench_support::DeviceSettings kDevice{kWidth, kHeight, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE};

// Argument: 1 with shadows and a sword each, 0 without.
void BM_PuppetFrame(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!device.ok() || !bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK)) {
    state.SkipWithError("no headless device or no sample archive");
    return;
  }
  const bool attached = state.range(0) != 0;
  const D3DXVECTOR3 eye(0.0f, 40.0f, -60.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3D_SetView(&eye, &at, &up);
  D3D_SetPerspective(0.8f, static_cast<float>(kWidth) / kHeight, 1.0f, 1000.0f);
  device.device()->SetRenderState(D3DRS_LIGHTING, 0);
  {
    auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    velkor::core::has_3d_t scene(core.get());
    std::vector<std::shared_ptr<velkor::puppet::puppet_t>> puppets;
    for (int i = 0; i < kPuppets; ++i) {
      auto puppet = velkor::puppet::puppet_t::create(&scene, 'M', kFigure, 1.0f, true, false);
      puppet->get()->position = D3DXVECTOR3(static_cast<float>(i % 10) * 5.0f - 22.5f, 0.0f,
                                            static_cast<float>(i / 10) * 5.0f - 22.5f);
      if (attached) {
        puppet->get()->set_shadow(1.0f, 100.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        puppet->get()->set_accessory(0, "sword");
      }
      puppets.push_back(std::move(puppet));
    }
    int stamp = 0;
    auto frame = [&] {
      velkor::inputter::state_t input;
      input.dt = input.elapsed = 1.0 / 60.0;
      input.running = true;
      core->advancers->advance_all(input);
      velkor::render::current_view.refresh_view();
      scene.renders->pre_render_all(velkor::render::current_view.capture);
      velkor::render::context_t context{&velkor::render::current_view.capture, 0, ++stamp, false, false};
      device.device()->BeginScene();
      velkor::core::SHADOW::shadow_pass(*scene.shadows, context);
      device.device()->EndScene();
    };
    // The first frames start the standing motions and show the swords.
    for (int i = 0; i < 5; ++i) frame();
    const long frames = bench_support::RunCountedFrames(state, frame);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  }
  ShutdownModelObjects();
}
BENCHMARK(BM_PuppetFrame)->ArgName("attached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
