// One camp frame on the headless device with the sample archive's texts and frames: a shop-like
// camp with its status panel, money panel and balloon beside a command menu of 12 rows, over an
// empty process beneath; milliseconds per frame
// of update + draw, and the allocations of a frame after warm-up. The steady frame leaves the
// cursor where the warm-up (which visits every row) left it: a player does not move it every
// frame, and each move rebuilds the row's balloon (a few frames later), which the cursor
// benchmark measures apart.
// The effects benchmark adds the effects node of a camp without a 3D scene, with two rising
// lights kept alive by launching a new pair whenever the last pair has finished.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "bench/support/sample_archive.h"
#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/effects/buildup_effect.h"
#include "camp/effects/effects_node.h"
#include "camp/facility/money_facilitators.h"
#include "camp/menu/menu_node.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_process.h"
#include "device/text/gdiplus_layer.h"
#include "effect/effect_list.h"
#include "scene/process/process.h"

namespace {

class TwelveCommands : public velkor::camp::static_money_facilitator_t {
 public:
  void list_commands(velkor::data::io_t&, bool, const velkor::camp::command_adder_t& add) override {
    for (int32_t id = 33; id < 45; ++id) add(id, id != 37, velkor::camp::kWhite);
  }
};

class NoSceneIo : public velkor::camp::camp_io_t {
 public:
  velkor::core::has_3d_t* get_has_3d() override { return nullptr; }
};

bool OpenDevice() {
  if (!bench_support::OpenDevice({1280, 720, D3DFMT_D24S8})) return false;
  return GDIPLUS::IsStarted() || GDIPLUS::Initialize();
}

// Runs the camp with its cursor put on row `row_of(frame)` before each frame.
template <typename RowOf>
void RunCamp(benchmark::State& state, RowOf&& row_of) {
  if (!OpenDevice()) return state.SkipWithError("no device");
  if (!bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK)) return state.SkipWithError("no sample archive");
  load_bt_text();
  CProcess beneath("Script");
  if (velkor::camp::start_camp_process(std::make_shared<TwelveCommands>(),
                                       std::make_shared<velkor::camp::camp_io_t>()) != 1) {
    return state.SkipWithError("no camp");
  }
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  long frame = 0;
  auto run_frame = [&] {
    ++frame;
    CProcess* body = velkor::camp::camp_process().body;
    if (body == nullptr) return;
    if (!velkor::camp::focus_stack.empty()) {
      auto* node = dynamic_cast<velkor::camp::menu_node_t*>(velkor::camp::focus_stack.back().lock().get());
      if (node != nullptr && node->menu()) node->menu()->pending_cursor = row_of(frame);
    }
    body->update(1.0 / 60.0);
    device->BeginScene();
    body->draw();
    device->EndScene();
    device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  constexpr long kWarmFrames = 60;  // every row and panel text laid out once
  while (frame < kWarmFrames) run_frame();
  bench_support::RunCountedFrames(state, run_frame);
  state.counters["camp_open"] = velkor::camp::camp_process().body != nullptr ? 1 : 0;
  velkor::camp::camp_process().release_body();
}

int RowOfFrame(long frame) { return static_cast<int>(frame % 12); }

void CampFrame(benchmark::State& state) {
  // Still for the last warm frames, so the balloon of the last row is built before counting.
  RunCamp(state, [](long frame) { return RowOfFrame(std::min(frame, 48L)); });
}
BENCHMARK(CampFrame)->Unit(benchmark::kMillisecond);

void CampFrameCursorMoving(benchmark::State& state) { RunCamp(state, RowOfFrame); }
BENCHMARK(CampFrameCursorMoving)->Unit(benchmark::kMillisecond);

void CampFrameWithEffects(benchmark::State& state) {
  if (!OpenDevice()) return state.SkipWithError("no device");
  // Without the pillars' and streaks' pictures every new streak would look for them again.
  if (!bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK)) return state.SkipWithError("no sample archive");
  CProcess beneath("Script");
  if (velkor::camp::start_camp_process(std::make_shared<TwelveCommands>(), std::make_shared<NoSceneIo>()) != 1) {
    return state.SkipWithError("no camp");
  }
  velkor::camp::system_t* system = velkor::camp::running_camp_system();
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  long launches = 0;
  auto run_frame = [&] {
    CProcess* body = velkor::camp::camp_process().body;
    if (body == nullptr) return;
    velkor::camp::ensure_effects_node(*system, 10.0);
    if (efEffect::EffectSlotCount() == efEffect::FreeEffectSlots().size()) {
      velkor::camp::launch_strengthening_effect(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.3f);
      ++launches;
    }
    body->update(1.0 / 60.0);
    device->BeginScene();
    body->draw();
    device->EndScene();
    device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  for (int i = 0; i < 60; ++i) run_frame();
  const long before = launches;
  const long frames = bench_support::RunCountedFrames(state, run_frame);
  state.counters["launches_per_frame"] = frames ? static_cast<double>(launches - before) / static_cast<double>(frames) : 0.0;
  velkor::camp::camp_process().release_body();
  efEffect::ClearEffects();
}
BENCHMARK(CampFrameWithEffects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
