// The whole battle frame: the sample battle's first floor, its player and 99 enemies of the
// floor's races gathered round the player as their figures, and about 200 live effects of the ids
// the sample's fights and casters ask for (sword swings and their explosion, talisman hold and
// ring spiral, snares, critical hits, the rat's cut-in, the imp's and the sage's spells), started
// on a rolling schedule. Each frame the battle process is updated and drawn through the real
// device as the game's frame does, one frame each 1/60 s as the game presents them. Per warm
// frame it reports the engine's time split into update, building the draws and time inside the
// device's GL work, the draw calls, texture, program and state changes, allocations, and apart
// from them the time in Present, where a software renderer rasterises.
//
// The measured frames alternate between two ways of timing the device's calls. Every other frame
// reads only the monotonic clock (tens of nanoseconds a reading): the engine's own time, update
// plus building the draws (engine_ms), is that frame's time outside the device's calls and Present.
// The frames between also read this thread's processor clock around each device call, which on
// some virtual machines is a system call of a microsecond or more, several milliseconds over a
// frame's thousands of calls: they give the processor time inside the device's calls (gl_ms),
// which leaves out a software renderer's rasterising on threads of its own when LP_NUM_THREADS is
// 1 or more, and the rasteriser's work and waits apart (raster_and_waits_ms, with Present's).
// timing_overhead_ms is what those readings cost such a frame; gl_ms is less half of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "battle/core/controller_hooks.h"
#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "battle/logic/movement/unit_moves.h"
#include "battle/main/turn_logic.h"
#include "battle/stratum/grid.h"
#include "battle_records/bt_config.h"
#include "bench/support/bench_device.h"
#include "bench/support/sample_archive.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "device/sound/direct_sound.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_list.h"
#include "effect/held_effect.h"
#include "effect/library/library_arms.h"
#include "interface/view/install_view.h"
#include "battle/core/lifecycle.h"
#include "model/skinning/skinning_pool.h"
#include "platform/gfx/device/draw_counters.h"
#include "platform/win/message_queue.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/counting/allocation_counter.h"
#include "vlib/random/random_engine.h"

namespace {

namespace battle = velkor::battle;
using platform::gfx::MonotonicNanoseconds;
using platform::gfx::ThreadNanoseconds;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr bench_support::DeviceSettings kDevice{kWidth, kHeight, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE};
constexpr double kFrameTime = 1.0 / 60.0;
constexpr std::int32_t kPlayer = 10;
constexpr int kUnits = 100;
// Enough for every spell to have lived its whole first life, and for what the frames keep to
// have met the busy moments: the effects' block pools, the recycled mesh buffers and the spare
// sounds grow at each new high of their live numbers. The effects' highs come at fixed frames of
// the schedule; the sounds', played in real time, come as their overlaps happen to pile up.
// Counted in windows of 600 frames after the first 1,440, those highs still cost 34, 3, 45, 9, 5
// and 1 allocations, then none: 84 s of this battle.
constexpr int kWarmFrames = 5040;
// The frames measured after the warm ones, a fixed count: the frames differ widely (from about
// 600 to 3,100 billboard draws a frame, as the effects started, live and end), so a count chosen
// by the benchmark library from the time a frame takes made every figure hang on the engine's
// speed: the same engine slowed down measured 22 frames and 509 billboard draws a frame, at its
// speed 36 to 43 frames and 665 to 765. 600 frames are 10 s of the battle, five cut-in periods:
// its busy moments and its quieter ones both.
constexpr int kMeasuredFrames = 600;

// The sample's spell ids: the worn sword's swing, fire explosion, talisman hold, ring spiral and
// skill, the spike snare, the tunnel rat's critical hit and cut-in, the imp's and the sage's spells.
constexpr std::int32_t kSpellIds[] = {13, 264, 445, 388, 194, 469, 508, 557, 211, 212, 88, 425, 424, 345};
constexpr std::int32_t kCutIn = 557;
// Held effects standing at once, each for some 10 s of the frames.
constexpr std::size_t kHeldEffects = 4;

int LiveEffects() {
  int live = 0;
  for (size_t i = 0; i < efEffect::EffectSlotCount(); ++i) {
    efEffect::CEffect* effect = efEffect::EffectSlot(i);
    if (effect != nullptr && dynamic_cast<CVertexMgr*>(effect) == nullptr) ++live;
  }
  return live;
}

int LiveBillboards() {
  int live = 0;
  for (int layer = 0; layer < kBillboardLayerCount; ++layer) {
    const CVertexMgr* manager = CVertexMgr::OfLayer(layer);
    if (manager != nullptr) live += static_cast<int>(manager->SlotCount() - manager->FreeSlots().size());
  }
  return live;
}

// What the game's message loop hands out between two frames, timers among them: a sound played
// and left to end (every effect sound) is given back by its timer once it has stopped, its buffer
// and record kept for the next sound. Without it every sound of the run stayed live to the end.
void DispatchWaitingMessages() {
  platform::win::MSG message{};
  while (platform::win::PeekMessage(&message, nullptr, 0, 0, platform::win::PM_REMOVE)) {
    platform::win::DispatchMessage(&message);
  }
}

double Milliseconds(uint64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1.0e6; }

// One reading of this thread's processor clock, the cheapest of a few rounds.
double ThreadClockReadingNanoseconds() {
  constexpr int kReadings = 2000;
  uint64_t best = UINT64_MAX;
  for (int round = 0; round < 5; ++round) {
    const uint64_t start = MonotonicNanoseconds();
    for (int i = 0; i < kReadings; ++i) benchmark::DoNotOptimize(ThreadNanoseconds());
    best = std::min(best, MonotonicNanoseconds() - start);
  }
  return static_cast<double>(best) / kReadings;
}

// The sample's first floor started as its battle script starts it, with the floor's enemies
// placed and the rest of the units gathered on the free cells nearest the player.
class SampleFloor {
 public:
  explicit SampleFloor(int units) {
    battle::config().reset();
    ResetGameData();
    velkor::Interface::install_battle_view();
    velkor::data::entered_players_section().modify() = {kPlayer};
    velkor::data::set_ivalue(0, kPlayer);
    battle::battle_process().start([] { return battle::make_system(true, false); });
    system_ = battle::current_system();
    if (battle::init_floor(1001, 0, 0, false) != 0x25000001 || !system_->load_stratum(false) ||
        !system_->set_player(kPlayer, battle::kInvalidPoint, 2, true).ok ||
        !system_->add_initial_enemies(0, units - 1)) {
      system_ = nullptr;
      return;
    }
    battle::end_setup(*system_);
    // Running, as the start script sets it: a battle body starts inactive, and an inactive
    // process's frames pass no time, so effects, walks and motions would stand still.
    battle::set_battle_active(true, false);
    Gather();
  }
  ~SampleFloor() {
    battle::battle_process().release_body();
    battle::install_view_maker({});
    ResetGameData();
    battle::config().reset();
  }
  SampleFloor(const SampleFloor&) = delete;
  SampleFloor& operator=(const SampleFloor&) = delete;

  battle::system_t* system() const { return system_; }
  CProcess* process() const { return battle::battle_process().body; }

 private:
  // Units farther than the camera shows are walked onto the free cells in rings round the player.
  void Gather() {
    const std::shared_ptr<battle::unit::unit_t> player = system_->find_player_unit();
    if (!player) return;
    const battle::grid_point_t at{player->area.x0, player->area.z0};
    int ring = 1;
    int dx = -1;
    int dz = -1;
    auto next_cell = [&] {
      // Walks the ring's border; the next ring starts at its corner.
      if (dz == -ring && dx < ring) ++dx;
      else if (dx == ring && dz < ring) ++dz;
      else if (dz == ring && dx > -ring) --dx;
      else if (dx == -ring && dz > -ring + 1) --dz;
      else {
        ++ring;
        dx = -ring;
        dz = -ring;
      }
      return battle::grid_point_t{at.x + dx, at.z + dz};
    };
    battle::act::orders_t orders;
    for (const auto& [serial, unit] : system_->units) {
      if (unit == player) continue;
      while (ring <= 8) {
        const battle::grid_point_t cell = next_cell();
        if (!battle::logic::cell_is_free(*system_, *unit, cell)) continue;
        battle::logic::move_area_to(*unit, cell);
        battle::logic::queue_immediate_move(orders, *unit);
        break;
      }
    }
    battle::play_orders(*system_, orders);
  }

  scene_test::ScopedFakes fakes_;
  battle::system_t* system_ = nullptr;
};

// What the frame spends, summed over the measured frames.
struct FrameSums {
  uint64_t update = 0;
  uint64_t updateThread = 0;  // this thread's processor time: the skinning workers' is not in it
  uint64_t draw = 0;          // the draw step, device work included
  uint64_t drawThread = 0;
  uint64_t billboardDraws = 0;
  platform::gfx::DrawCounters device;
};

class BattleFrame {
 public:
  // Effects are started while fewer than `liveEffects` live (the effects they start among them).
  BattleFrame(IDirect3DDevice9Ex* device, int liveEffects, int units)
      : device_(device), live_effects_(liveEffects), floor_(units) {
    velkor::seed_global_random_engine({1u, 2u, 3u, 4u});
    // The battle view's set-up may have registered them already.
    arms_ok_ = efEffect::EffectArms().Find(kSpellIds[0]) != nullptr ||
               efEffect::RegisterEffectLibraryArms(efEffect::EffectArms());
  }
  ~BattleFrame() { efEffect::ClearEffects(); }
  BattleFrame(const BattleFrame&) = delete;
  BattleFrame& operator=(const BattleFrame&) = delete;

  bool ok() const { return arms_ok_ && floor_.system() != nullptr && floor_.process() != nullptr; }
  int units() const { return static_cast<int>(floor_.system()->units.size()); }

  void Run(FrameSums* sums, bool readThreadClock = false) {
    WaitForRefresh();
    // Outside the frame's time, as in the game's loop.
    DispatchWaitingMessages();
    // Counted outside the frame's time: the census walks every slot.
    const int starts = LiveEffects() < live_effects_ ? 3 : 0;
    const uint32_t billboardDraws = g_billboardDrawCalls;
    platform::gfx::DrawCounters counters;
    counters.readThreadClock = readThreadClock;
    platform::gfx::CountDrawsInto(sums != nullptr ? &counters : nullptr);
    const uint64_t start = MonotonicNanoseconds();
    const uint64_t startThread = ThreadNanoseconds();
    StartEffects(starts);
    floor_.process()->update(kFrameTime);
    const uint64_t updated = MonotonicNanoseconds();
    const uint64_t updatedThread = ThreadNanoseconds();
    device_->BeginScene();
    floor_.process()->draw();
    device_->EndScene();
    const uint64_t drawn = MonotonicNanoseconds();
    const uint64_t drawnThread = ThreadNanoseconds();
    device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
    platform::gfx::CountDrawsInto(nullptr);
    if (sums == nullptr) return;
    sums->update += updated - start;
    sums->updateThread += updatedThread - startThread;
    sums->draw += drawn - updated;
    sums->drawThread += drawnThread - updatedThread;
    sums->billboardDraws += g_billboardDrawCalls - billboardDraws;
    Add(counters, &sums->device);
  }

 private:
  // The game presents once a refresh of the display, so its frames advance it by the 1/60 s that
  // passed. The sounds its effects start play in real time: frames run faster than that kept up
  // to half as many sounds again playing at once as the game does, past the spare sounds kept.
  // Outside the frame's time, as Present's wait for the refresh is. Waited on the processor: put
  // to sleep each frame, the thread measured the engine's time about a tenth longer.
  void WaitForRefresh() {
    const uint64_t now = MonotonicNanoseconds();
    while (MonotonicNanoseconds() < next_refresh_) {
    }
    next_refresh_ = std::max(now, next_refresh_) + kRefreshNanoseconds;
  }

  static void Add(const platform::gfx::DrawCounters& from, platform::gfx::DrawCounters* to) {
    to->draws += from.draws;
    to->clears += from.clears;
    to->textureChanges += from.textureChanges;
    to->programChanges += from.programChanges;
    to->stateChanges += from.stateChanges;
    to->deviceNanoseconds += from.deviceNanoseconds;
    to->deviceThreadNanoseconds += from.deviceThreadNanoseconds;
    to->presentNanoseconds += from.presentNanoseconds;
    to->threadClockScopes += from.threadClockScopes;
  }

  // `count` effects at the units' cells in turn, the cut-in once every 2 s.
  void StartEffects(int count) {
    const auto& units = floor_.system()->units;
    for (int i = 0; i < count; ++i) {
      auto unit = units.begin();
      std::advance(unit, static_cast<long>(next_unit_++ % units.size()));
      const battle::world_point_t at = battle::grid_point_to_world({unit->second->area.x0, unit->second->area.z0});
      std::int32_t id = kSpellIds[next_spell_++ % std::size(kSpellIds)];
      if (id == kCutIn) id = kSpellIds[next_spell_++ % std::size(kSpellIds)];
      Dispatch(id, at, frame_ * 3 + i);
    }
    if (live_effects_ > 0 && frame_ % 120 == 0) Dispatch(kCutIn, battle::world_point_t{}, 0);
    ++frame_;
  }

  void Dispatch(std::int32_t id, const battle::world_point_t& at, int turn) {
    efEffect::SEffectRequest request;
    request.id = id;
    request.position = D3DXVECTOR3(at.x, at.y + 1.0f, at.z);
    request.target = D3DXVECTOR3(at.x + 4.0f, at.y + 1.0f, at.z + 4.0f);
    request.direction.x = 0.7f * static_cast<float>(turn % 9);
    request.scale = 1.0f;
    Hold(efEffect::DispatchEffect(&request, efEffect::EffectArms()));
  }

  // An effect handed back (the snare's marker, which never ends by itself) is listed and held as
  // the game's resident auras hold theirs, and let go when a later one takes its place: a floor's
  // few traps come and go. Dropped, it would be neither drawn nor deleted.
  void Hold(efEffect::CEffect* returned) {
    if (returned == nullptr) return;
    if ((returned->flags & efEffect::kEffectListed) == 0) returned->Register(efEffect::kRegisterInsert);
    held_[next_held_++ % held_.size()].Hold(returned);
  }

  IDirect3DDevice9Ex* device_;
  int live_effects_;
  SampleFloor floor_;
  bool arms_ok_ = false;
  std::size_t next_unit_ = 0;
  std::size_t next_spell_ = 0;
  int frame_ = 0;
  std::array<efEffect::CHeldEffect, kHeldEffects> held_;
  std::size_t next_held_ = 0;
  static constexpr uint64_t kRefreshNanoseconds = static_cast<uint64_t>(kFrameTime * 1.0e9);
  uint64_t next_refresh_ = 0;
};

void BM_BattleFrame(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!device.ok() || !bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK) ||
      FAILED(DirectSound::Initialize())) {
    state.SkipWithError("no headless device, sound or sample archive");
    return;
  }
  {
    BattleFrame frame(device.device(), static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!frame.ok()) {
      state.SkipWithError("the sample's first floor or the effect arms could not be set up");
      return;
    }
    for (int i = 0; i < kWarmFrames; ++i) frame.Run(nullptr);
    state.counters["units"] = frame.units();
    state.counters["live_effects"] = LiveEffects();
    state.counters["live_billboards"] = LiveBillboards();

    FrameSums sums;        // frames timed by the monotonic clock alone
    FrameSums threadSums;  // frames that also read the thread's processor clock in the device
    long frames = 0;
    long allocations = 0;
    {
      const test_support::AllocationCount counted;
      for (auto _ : state) {
        const bool readThreadClock = frames % 2 == 1;
        frame.Run(readThreadClock ? &threadSums : &sums, readThreadClock);
        ++frames;
      }
      allocations = counted.count();
    }
    const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
    const double plain = std::max(1.0, static_cast<double>((frames + 1) / 2));
    const double timed = std::max(1.0, static_cast<double>(frames / 2));
    // The engine's time is the frame's time outside the device's calls; where the driver waits for
    // its rasteriser, it waits inside them.
    const double update_ms = Milliseconds(sums.update) / plain;
    const double build_ms = Milliseconds(sums.draw - sums.device.deviceNanoseconds) / plain;
    state.counters["update_ms"] = update_ms;
    state.counters["build_draws_ms"] = build_ms;
    state.counters["engine_ms"] = update_ms + build_ms;
    state.counters["device_wall_ms"] = Milliseconds(sums.device.deviceNanoseconds) / plain;
    // The processor time inside the device's calls: the draw step's processor time beyond it
    // and the wall time beyond the processor time went to rasterising and waiting for it (a
    // buffer or texture written while a queued draw still reads it waits for the frame so far).
    const double reading_ms = ThreadClockReadingNanoseconds() / 1.0e6;
    const double readings_half_ms = static_cast<double>(threadSums.device.threadClockScopes) / timed * reading_ms;
    state.counters["timing_overhead_ms"] = 2.0 * readings_half_ms;
    state.counters["gl_ms"] = Milliseconds(threadSums.device.deviceThreadNanoseconds) / timed - readings_half_ms;
    state.counters["update_thread_ms"] = Milliseconds(threadSums.updateThread) / timed;
    state.counters["raster_and_waits_ms"] =
        Milliseconds(threadSums.draw - threadSums.drawThread + threadSums.device.presentNanoseconds) / timed;
    state.counters["draw_calls"] = static_cast<double>(sums.device.draws + threadSums.device.draws) / n;
    state.counters["billboard_draws"] = static_cast<double>(sums.billboardDraws + threadSums.billboardDraws) / n;
    state.counters["texture_changes"] =
        static_cast<double>(sums.device.textureChanges + threadSums.device.textureChanges) / n;
    state.counters["program_changes"] =
        static_cast<double>(sums.device.programChanges + threadSums.device.programChanges) / n;
    state.counters["state_changes"] = static_cast<double>(sums.device.stateChanges + threadSums.device.stateChanges) / n;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / n;
  }
  ShutdownModelObjects();
  DestroyDirectSound();
}
// Beside the whole frame, the same without effects, and with 10 units: what the
// effects and the figures each bring.
BENCHMARK(BM_BattleFrame)
    ->ArgNames({"live_effects", "units"})
    ->Args({200, kUnits})
    ->Args({0, kUnits})
    ->Args({0, 10})
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
