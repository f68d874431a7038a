// The battle radar's frame on a 64 x 64 floor with 100 markers of the sample figure (a third of
// them sending out pings every second), in the corner and as the full map; and a frame with ten
// item pop-ups rising over the field. Frames per second, and the allocations of a frame once warm
// (none expected).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/floor_holder.h"
#include "battle/stratum/generator/floor_builders.h"
#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "bench/support/sample_archive.h"
#include "interface/actor/actor.h"
#include "interface/hud/pop_any.h"
#include "interface/hud/radar.h"
#include "interface/hud/shapes.h"
#include "interface/view/implement.h"
#include "model/skinning/skinning_pool.h"
#include "scene/core/core.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kMarkers = 100;
constexpr int kPopUps = 10;
constexpr std::int32_t kRace = 0x0000000A;
constexpr std::int32_t kExclamationImage = 1011;
constexpr std::int32_t kMarkerKinds[] = {1, 8, 13};

constexpr bench_support::DeviceSettings kDevice{kWidth, kHeight, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE};

velkor::inputter::state_t running_frame() {
  velkor::inputter::state_t input;
  input.dt = input.elapsed = 1.0 / 60.0;
  input.running = true;
  input.focused = true;
  return input;
}

// Argument: the radar mode (2 the corner, 3 the full map).
void BM_RadarFrame(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!device.ok() || !bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK)) {
    state.SkipWithError("no headless device or no sample archive");
    return;
  }
  {
    auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    velkor::core::has_3d_t scene(core.get());
    velkor::stratum::stratum_t floor;
    // A plain room is 4 and 5 cells smaller than its floor.
    if (!floor.create({}, *core->draws, *core->advancers,
                      [](ROGUE::CRogueMap& map) { velkor::stratum::create_plain_floor(map, 60, 59); })) {
      state.SkipWithError("no floor");
      return;
    }
    floor.structure->reveal_radar_map();
    const auto view = velkor::Interface::implement_t::create({core.get(), &scene, nullptr, nullptr}, nullptr);
    for (int i = 0; i < kMarkers; ++i) {
      const auto actor = view->add_actor(std::make_shared<velkor::Interface::unit_actor_init_t>(
          static_cast<gameid::UNIT_ID>(i + 1), static_cast<gameid::RACE_ID>(kRace), 0, i % 50 + 5, i / 50 * 20 + 10,
          100.0, false));
      if (!actor) {
        state.SkipWithError("the sample figure made no actor");
        return;
      }
      actor->marker.effective_kind = kMarkerKinds[i % 3];
      actor->marker.lit = true;
    }
    velkor::Interface::radar_t radar(view.get(), &floor);
    radar.set_mode(static_cast<std::int32_t>(state.range(0)));
    const velkor::inputter::state_t input = running_frame();
    const velkor::draw::bone_t root(velkor::graphic::identity_matrix(), 1, 1, -1, 1, true, 1.0);
    auto frame = [&] {
      radar.advance(input);
      device.device()->BeginScene();
      radar.draw(root);
      device.device()->EndScene();
    };
    // Past the first second, so the pings of every kind have started and the list is built.
    for (int i = 0; i < 90; ++i) frame();
    const long frames = bench_support::RunCountedFrames(state, frame);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["quads"] = static_cast<double>(radar.indices.size() / 6);
  }
  ShutdownModelObjects();
}
BENCHMARK(BM_RadarFrame)->ArgNames({"mode"})->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Ten pop-ups of motion 0 over the field, kept in their hold so the frame stays the same.
void BM_PopUpFrame(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!device.ok() || !bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK)) {
    state.SkipWithError("no headless device or no sample archive");
    return;
  }
  velkor::battle::set_grid_size(20, 20);
  velkor::render::current_view.viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
  D3DXMatrixScaling(&velkor::render::current_view.transform, 0.02f, 0.02f, 0.02f);
  {
    auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    std::vector<std::shared_ptr<velkor::Interface::POP_ANY::pop_any_t>> pops;
    for (int i = 0; i < kPopUps; ++i) {
      pops.push_back(velkor::Interface::POP_ANY::make_pop_image(
          *core, {i * 2, 10}, std::make_shared<velkor::Interface::POP_ANY::image_shape_t>(*core, kExclamationImage)));
    }
    const velkor::inputter::state_t input = running_frame();
    auto frame = [&] {
      for (const auto& pop : pops) {
        if (pop->age > 2.0) pop->age = 0.6;
      }
      core->advancers->advance_all(input);
      core->prepare_2d();
      core->draw_layer(1);
    };
    for (int i = 0; i < 60; ++i) frame();
    const long frames = bench_support::RunCountedFrames(state, frame);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  }
}
BENCHMARK(BM_PopUpFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
