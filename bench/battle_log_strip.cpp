// The battle log: a frame of the running strip with five rows over a 200-line history, drawn on
// the headless device (milliseconds and the allocations of a warm frame), and 1,000 lines written
// through the cockpit as the log command does (time and allocations per line).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "device/text/gdiplus_layer.h"
#include "interface/hud/cockpit.h"
#include "interface/hud/dynamic_log.h"
#include "scene/core/core.h"
#include "scene/node/frame_state.h"
#include "scene/node/pre_shared.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using velkor::Interface::cockpit_t;

// Writes lines through the cockpit's add_log_line, then times either the drawing of the strip they
// leave or the writing itself. Both benchmarks use this pair of core and cockpit. The frame
// benchmark fills one pair and draws it repeatedly through the core, while the writing benchmark
// makes a new pair for each iteration, so the history starts afresh and does not grow from one to
// the next.
struct battle_hud_t {
  battle_hud_t()
      : core(velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr)),
        cockpit(std::make_shared<cockpit_t>(nullptr)) {
    cockpit->core = core.get();
  }
  // Declared before the cockpit, so it is built first and released last; the cockpit holds only a
  // plain pointer to it.
  std::shared_ptr<velkor::core::core_t> core;
  std::shared_ptr<cockpit_t> cockpit;
};

std::string LineText(int i) { return "Adventurer takes " + std::to_string(i % 97) + " damage."; }

void LogStripFrameOverAHistoryOf200(benchmark::State& state) {
  if (!bench_support::OpenDevice({1280, 720})) return state.SkipWithError("no device");
  // The benchmark library may enter this function several times, so text is started only if it is
  // not running yet.
  if (!GDIPLUS::IsStarted() && !GDIPLUS::Initialize()) return state.SkipWithError("no text");
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  battle_hud_t hud;
  for (int i = 0; i < 195; ++i) hud.cockpit->add_log_line(i, 0, LineText(i).c_str(), {});
  // Pinned rows stay put, so every frame draws the same five.
  std::vector<std::shared_ptr<int>> pins;
  for (int i = 195; i < 200; ++i) {
    pins.push_back(std::make_shared<int>(i));
    hud.cockpit->add_log_line(i, 0, LineText(i).c_str(), pins.back());
  }
  velkor::inputter::state_t frame_state;
  frame_state.running = true;
  frame_state.dt = frame_state.elapsed = 1.0 / 60.0;
  velkor::draw::bone_t root(velkor::graphic::identity_matrix(), 1, 1, -1, 1, true, 1.0);
  auto run_frame = [&] {
    hud.core->advancers->advance_all(frame_state);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    hud.core->draws->prepare_all(root);
    {
      const velkor::graphic::screen_state_guard_t screen;
      root.apply_guards();
      hud.core->draws->draw_sorted(root);
    }
    device->EndScene();
    device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  for (int warm = 0; warm < 30; ++warm) run_frame();
  bench_support::RunCountedFrames(state, run_frame);
  // Read from the live objects, so the report shows how many rows and lines the frames really had.
  state.counters["rows"] = static_cast<double>(hud.cockpit->running_log.lock()->lines().size());
  state.counters["history"] = static_cast<double>(hud.cockpit->history.size());
}
BENCHMARK(LogStripFrameOverAHistoryOf200)->Unit(benchmark::kMillisecond);

void ThousandLogLines(benchmark::State& state) {
  // The texts are made beforehand, which keeps building them out of both the time and the
  // allocation count.
  std::vector<velkor::basic_string_t<char>> texts;
  for (int i = 0; i < 1000; ++i) texts.emplace_back(LineText(i).c_str());
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto hud = std::make_unique<battle_hud_t>();
    state.ResumeTiming();
    // Starts after the pair is built and is read before it is destroyed, so it covers just the
    // 1,000 writes.
    const test_support::AllocationCount counted;
    for (int i = 0; i < 1000; ++i) hud->cockpit->add_log_line(i, 0, texts[static_cast<std::size_t>(i)], {});
    allocations += counted.count();
    state.PauseTiming();
    // Released by hand while the clock is paused; left to the end of the scope, the teardown would
    // be timed.
    hud.reset();
    state.ResumeTiming();
  }
  // Averaged over all the lines written: 3,000 allocations in two iterations would give 1.5.
  state.counters["allocations_per_line"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() * 1000);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(ThousandLogLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
