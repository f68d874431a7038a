// The battle view's moving units: 100 actors of the sample figure, each running across the floor
// and tossed into the air at once, advanced frame by frame by the core (the commands ride on their
// figures' own clocks), beside the same actors standing still. Frames per second, and the
// allocations of a frame once the moves are under way: a running move allocates nothing, so the
// two differ only by the figures' motion players, which start anew at each loop of the run motion.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/grid.h"
#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "bench/support/sample_archive.h"
#include "interface/actor/actor.h"
#include "interface/motion/makers.h"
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
// Slow enough that no move ends while it is measured.
constexpr double kSecondsPerCell = 1000.0;
constexpr double kTossSeconds = 100000.0;
constexpr float kTossHeight = 5.0f;

constexpr bench_support::DeviceSettings kDevice{kWidth, kHeight, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE};

// Argument: 1 every actor runs and is tossed, 0 they stand.
void BM_MovingUnits(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!device.ok() || !bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK)) {
    state.SkipWithError("no headless device or no sample archive");
    return;
  }
  const bool moving = state.range(0) != 0;
  velkor::battle::set_grid_size(kGrid, kGrid);
  {
    auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    velkor::core::has_3d_t scene(core.get());
    velkor::Interface::view_facade_t facade(
        velkor::Interface::implement_t::links_t{core.get(), &scene, nullptr, nullptr}, *core->advancers);
    velkor::Interface::implement_t* view = facade.view;
    std::vector<std::shared_ptr<velkor::driver::node_t>> commands;
    for (int i = 0; i < kActors; ++i) {
      const std::int32_t unit = i + 1;
      const std::int32_t x = i % 10 + 5;
      const std::int32_t z = i / 10 + 5;
      view->add_actor(std::make_shared<velkor::Interface::unit_actor_init_t>(
          static_cast<gameid::UNIT_ID>(unit), static_cast<gameid::RACE_ID>(kRace), 0, x, z, 100.0, false));
      if (!view->find_actor(unit)) {
        state.SkipWithError("the sample figure made no actor");
        return;
      }
      if (!moving) continue;
      commands.push_back(velkor::Interface::make_run(view, unit, {x, 0}, kSecondsPerCell));
      commands.push_back(velkor::Interface::make_toss(view, unit, kTossHeight, 1.0, kTossSeconds));
    }
    for (const auto& command : commands) facade.second_driver().push(command);
    auto frame = [&] {
      velkor::inputter::state_t input;
      input.dt = input.elapsed = 1.0 / 60.0;
      input.running = true;
      input.focused = true;
      core->advancers->advance_all(input);
    };
    for (int i = 0; i < 5; ++i) frame();
    const long frames = bench_support::RunCountedFrames(state, frame);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  }
  ShutdownModelObjects();
}
BENCHMARK(BM_MovingUnits)->ArgNames({"moving"})->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
