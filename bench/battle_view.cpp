// A frame of the battle view: 100 actors of the sample figure advanced by the core, the camera
// regard following one of them, and 1,000 moment commands made and run through the second queue,
// beside the recording view running the same commands. Frames per second, and the allocations of
// a frame after the first few (with no commands made the view's frame should allocate nothing).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "battle/core/recording_view.h"
#include "battle/stratum/grid.h"
#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "bench/support/sample_archive.h"
#include "interface/actor/actor.h"
#include "interface/view/view_facade.h"
#include "model/skinning/skinning_pool.h"
#include "scene/core/core.h"
#include "scene3d/has_3d.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kActors = 100;
constexpr std::int32_t kRace = 0x0000000A;
constexpr std::int32_t kGrid = 20;

constexpr bench_support::DeviceSettings kDevice{kWidth, kHeight, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE};

using velkor::Interface::interface_t;

// Arguments: 1 the battle view with its actors and regard, 0 the recording view; the number of
// moment commands made and run in each frame.
void BM_ViewFrame(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!device.ok() || !bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK)) {
    state.SkipWithError("no headless device or no sample archive");
    return;
  }
  const bool real = state.range(0) != 0;
  const auto commands = static_cast<int>(state.range(1));
  velkor::battle::set_grid_size(kGrid, kGrid);
  {
    auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    velkor::core::has_3d_t scene(core.get());
    std::unique_ptr<interface_t> view;
    velkor::Interface::recording_view_t* recording = nullptr;
    std::shared_ptr<velkor::Interface::actor_t> followed;
    if (real) {
      auto facade = std::make_unique<velkor::Interface::view_facade_t>(
          velkor::Interface::implement_t::links_t{core.get(), &scene, nullptr, nullptr}, *core->advancers);
      for (int i = 0; i < kActors; ++i) {
        facade->view->add_actor(std::make_shared<velkor::Interface::unit_actor_init_t>(
            static_cast<gameid::UNIT_ID>(i + 1), static_cast<gameid::RACE_ID>(kRace), 0, i % 10 + 5, i / 10 + 5,
            100.0, false));
      }
      followed = facade->view->find_actor(1);
      facade->view->regard(1);
      view = std::move(facade);
    } else {
      auto made = std::make_unique<velkor::Interface::recording_view_t>(*core->advancers);
      recording = made.get();
      view = std::move(made);
    }
    if (real && !followed) {
      state.SkipWithError("the sample figure made no actor");
      return;
    }
    float step = 0.0f;
    auto frame = [&] {
      if (followed) {
        step = step > 4.0f ? 0.0f : step + 0.1f;
        const D3DXVECTOR3 at = followed->position();
        followed->set_position(D3DXVECTOR3(at.x + (step == 0.0f ? -4.0f : 0.1f), at.y, at.z));
      }
      for (int i = 0; i < commands; ++i) view->release(view->second_driver(), nullptr);
      velkor::inputter::state_t input;
      input.dt = input.elapsed = 1.0 / 60.0;
      input.running = true;
      input.focused = true;
      core->advancers->advance_all(input);
      if (recording != nullptr) recording->play_log.clear();
    };
    for (int i = 0; i < 5; ++i) frame();
    const long frames = bench_support::RunCountedFrames(state, frame);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  }
  ShutdownModelObjects();
}
BENCHMARK(BM_ViewFrame)
    ->ArgNames({"battle_view", "commands"})
    ->Args({1, 0})
    ->Args({1, 1000})
    ->Args({0, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
