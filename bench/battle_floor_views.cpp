// One refresh of the floor's visibility for the player over 200 objects (100 enemies, 50 other
// units and 50 floor objects) with the time and allocations of a call, by sight and with the
// map's reveal type 2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/floor/floor_views.h"
#include "battle/unit/enemy.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_data_reset.h"
#include "tests/battle/plain_unit.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using namespace velkor::battle;

void RefreshFloorVisibility(benchmark::State& state, std::uint32_t view_flags) {
  scene_test::ScopedFakes fakes;
  ResetGameData();
  battle_process().start([] { return make_system(true, false); });
  system_t& system = *current_system();
  // The flags are written after the reset and the start of the battle, so neither can overwrite
  // them before the first refresh.
  velkor::data::floor_flag_word(velkor::data::dungeon_state_for_write()) = view_flags;
  // The units point to this local record, so they are all removed before the function returns.
  velkor::info::unitinf_t info{};
  const auto args_at = [&](std::int32_t n, std::int32_t type) {
    unit::object_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = &info;
    // Objects fill rows of 40 cells: n = 45 lands on (5, 1) and n = 150 on (30, 3).
    args.cell = {n % 40, n / 40};
    args.type = type;
    return args;
  };
  auto viewer = std::make_shared<battle_test::TestUnit>(args_at(0, 0x0001));
  viewer->area = {20, 2, 21, 3};
  system.units[viewer->serial] = viewer;
  for (std::int32_t n = 1; n <= 150; ++n) {
    std::shared_ptr<unit::unit_t> unit;
    // Numbers 1 to 100 become enemies and 101 to 150 plain units of another type.
    if (n <= 100) {
      unit::enemy_args_t args;
      // Only the base part is assigned, so the fields that enemy_args_t adds keep their defaults.
      static_cast<unit::object_args_t&>(args) = args_at(n, 0x0300);
      unit = std::make_shared<unit::enemy_unit_t>(args);
    } else {
      unit = std::make_shared<battle_test::TestUnit>(args_at(n, 0x0002));
    }
    unit->area = {n % 40, n / 40, n % 40 + 1, n / 40 + 1};
    system.units[unit->serial] = unit;
  }
  for (std::int32_t n = 0; n < 50; ++n) {
    unit::trap_args_t args;
    // The offset of 160 starts the traps on row 4, below the last unit on row 3, so no trap shares
    // a cell with those 150 units.
    static_cast<unit::object_args_t&>(args) = args_at(n + 160, 0);
    system.lowers.add(std::make_shared<unit::ltrap_t>(args));
  }
  std::int64_t applied = 0;
  // The applier is shared and here captures a local by reference, so it must be cleared before the
  // function returns. It adds 1 for visible and 2 for shown, 3 for both, which gives the loop a
  // result that depends on each change.
  logic::visibility_applier() = [&applied](logic::pending_view_changes_t&, unit::object_t&, bool visible,
                                           bool shown) { applied += (visible ? 1 : 0) + (shown ? 2 : 0); };
  logic::marker_memory_t memory;
  // The pending changes refer to the marker memory, which is declared first and so outlives them.
  // Both are kept across calls, so later refreshes run with what earlier ones left there.
  logic::pending_view_changes_t pending(memory);
  long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationCount count;
    logic::refresh_floor_visibility(pending, system, *viewer, 3);
    allocations += count.count();
  }
  benchmark::DoNotOptimize(applied);
  state.counters["allocations_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  logic::visibility_applier() = nullptr;
  // Units and floor objects are dropped while the battle and the info record still exist, and only
  // then is the body released.
  system.units.clear();
  system.lowers.entries.clear();
  battle_process().release_body();
  ResetGameData();
}

void BM_RefreshFloorVisibility(benchmark::State& state) { RefreshFloorVisibility(state, 0x00); }
BENCHMARK(BM_RefreshFloorVisibility)->Unit(benchmark::kMicrosecond);

// The scene is the same as in the run by sight and only the flag word differs, so the two times
// can be compared directly.
void BM_RefreshFloorVisibilityRevealType2(benchmark::State& state) { RefreshFloorVisibility(state, 0x02); }
BENCHMARK(BM_RefreshFloorVisibilityRevealType2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
