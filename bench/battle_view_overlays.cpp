// The battle view's frame with the overlays of its actors: 100 actors of the sample figure, each
// with a footer bar, condition icons, two pulse auras and a fader half-way through a hide, beside
// the same actors without overlays. The frame advances the core and prepares and draws the 2D
// layer. Frames per second, and the allocations of a frame once warm (none expected).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/grid.h"
#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "bench/support/sample_archive.h"
#include "interface/actor/actor.h"
#include "interface/aura/aura_switch.h"
#include "interface/fade/show_hide.h"
#include "interface/footer/actor_footer.h"
#include "interface/icon/actor_conditions.h"
#include "interface/view/implement.h"
#include "model/skinning/skinning_pool.h"
#include "scene/core/core.h"
#include "scene3d/has_3d.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kActors = 100;
constexpr std::int32_t kRace = 0x0000000A;
constexpr std::int32_t kGrid = 20;
constexpr std::int32_t kFooterKind = 6;

constexpr bench_support::DeviceSettings kDevice{kWidth, kHeight, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE};

using velkor::Interface::actor_t;

enum overlay_bits : std::int64_t { footer_bit = 1, icons_bit = 2, auras_bit = 4, fader_bit = 8, all_bits = 15 };

// Footer, icons, the red and evasion auras, and a hide toward half opacity over a minute.
void add_overlays(std::int64_t bits, velkor::core::core_t& core, actor_t& actor,
                  std::vector<std::shared_ptr<const void>>& owners) {
  if ((bits & footer_bit) != 0) velkor::Interface::footer(actor, velkor::basic_string_t<char>("enemy"), 0, 120.0, 80.0);
  if ((bits & icons_bit) != 0) velkor::Interface::set_conditions(actor, {1019, 1020}, {}, nullptr);
  if ((bits & auras_bit) != 0) {
    velkor::Interface::set_aura(actor, &core, {5, 1.0f, 1.0f}, true);
    velkor::Interface::set_aura(actor, &core, {13, 1.0f, 1.0f}, true);
  }
  if ((bits & fader_bit) == 0) return;
  auto owner = std::make_shared<int>(0);
  velkor::Interface::hide_request_t hide;
  hide.owner = owner;
  hide.fade = velkor::Interface::fade_spec_t(60.0);
  hide.target = 0.5;
  velkor::Interface::push_hide(actor, hide);
  owners.push_back(std::move(owner));
}

// Argument: the overlays as bits (1 footer, 2 icons, 4 auras, 8 fader); 0 the bare actors.
void BM_OverlayFrame(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!device.ok() || !bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK)) {
    state.SkipWithError("no headless device or no sample archive");
    return;
  }
  const std::int64_t overlays = state.range(0);
  velkor::battle::set_grid_size(kGrid, kGrid);
  {
    auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    velkor::core::has_3d_t scene(core.get());
    const auto view = velkor::Interface::implement_t::create({core.get(), &scene, nullptr, nullptr}, nullptr);
    std::vector<std::shared_ptr<const void>> owners;
    for (int i = 0; i < kActors; ++i) {
      const auto actor = view->add_actor(std::make_shared<velkor::Interface::unit_actor_init_t>(
          static_cast<gameid::UNIT_ID>(i + 1), static_cast<gameid::RACE_ID>(kRace), kFooterKind, i % 10 + 5, i / 10 + 5,
          100.0, false));
      if (!actor) {
        state.SkipWithError("the sample figure made no actor");
        return;
      }
      add_overlays(overlays, *core, *actor, owners);
    }
    auto frame = [&] {
      velkor::inputter::state_t input;
      input.dt = input.elapsed = 1.0 / 60.0;
      input.running = true;
      input.focused = true;
      core->advancers->advance_all(input);
      core->prepare_2d();
      core->draw_layer(1);
    };
    for (int i = 0; i < 5; ++i) frame();
    const long frames = bench_support::RunCountedFrames(state, frame);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  }
  ShutdownModelObjects();
}
BENCHMARK(BM_OverlayFrame)
    ->ArgNames({"overlays"})
    ->Arg(all_bits)
    ->Arg(0)
    ->Arg(footer_bit)
    ->Arg(icons_bit)
    ->Arg(auras_bit)
    ->Arg(fader_bit)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
