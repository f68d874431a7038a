// One turn step over 100 units (a player, 49 companions, 50 enemies) whose NPC turns do
// nothing: the start of both sides, the candidate passes and their sorts, the turn's end. The
// allocations of a call after the first are counted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/core/system.h"
#include "battle/stratum/grid.h"
#include "battle/turn/turn_services.h"
#include "battle/turn/turn_step.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/latest_result.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using namespace velkor::battle;

template <class Unit, class Args>
std::shared_ptr<Unit> AddUnit(system_t& system, const velkor::info::unitinf_t& info, grid_point_t cell,
                              std::int32_t type) {
  Args args;
  args.owner = &system;
  args.serial = unit::take_serial(*system.next_serial);
  args.info = &info;
  args.cell = cell;
  args.type = type;
  auto made = std::make_shared<Unit>(args);
  made->area = {cell.x, cell.z, cell.x + 1, cell.z + 1};
  system.units[made->serial] = made;
  return made;
}

void BM_StepTurn100Units(benchmark::State& state) {
  scene_test::ScopedFakes fakes;
  ResetGameData();
  velkor::data::latest_result().result = -1;
  battle_process().start([] { return make_system(true, false); });
  system_t& system = *current_system();
  set_grid_size(64, 64);
  turn::install_turn_services({});

  velkor::info::unitinf_t info{};
  reinterpret_cast<std::uint8_t*>(&info)[16] = 1;  // one cell
  auto player = AddUnit<unit::player_unit_t, unit::object_args_t>(system, info, {10, 10}, 1);
  player->store_hp(50.0);
  for (std::int32_t i = 0; i < 99; ++i) {
    const grid_point_t cell{i % 60, 20 + i / 60};
    if (i < 49) {
      AddUnit<unit::valet_unit_t, unit::valet_args_t>(system, info, cell, 0x02)->set_hp(30.0, false, 30.0);
    } else {
      AddUnit<unit::enemy_unit_t, unit::enemy_args_t>(system, info, cell, 0x200)->set_hp(30.0, false, 30.0);
    }
  }
  system.player_cache.reset();

  auto step = [&] {
    system.companions_pending = true;
    system.enemies_pending = true;
    benchmark::DoNotOptimize(turn::step_turn(*player, {}, false, false));
  };
  for (int warm = 0; warm < 3; ++warm) step();

  long allocations = 0;
  std::int64_t calls = 0;
  for (auto _ : state) {
    test_support::AllocationCount count;
    step();
    allocations += count.count();
    ++calls;
  }
  state.counters["allocations_per_call"] = calls > 0 ? static_cast<double>(allocations) / calls : 0.0;

  battle_process().release_body();
  ResetGameData();
}
BENCHMARK(BM_StepTurn100Units)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
