// 1,000 one-cell steps of the lead unit back and forth on a 64 x 64 battle with 100 enemies
// away from it and floor objects near its path: the stop-flag search runs on every step. The
// allocations of a step are counted (the move order itself is one).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/core/system.h"
#include "battle/stratum/grid.h"
#include "battle/turn/step_movement.h"
#include "data/sections/game_data_reset.h"
#include "tests/battle/plain_unit.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using namespace velkor::battle;

constexpr int kSteps = 1000;

// Steps are measured in batches of kSteps, and the results are divided back down to one step.
void BM_MoveUnitStep(benchmark::State& state) {
  scene_test::ScopedFakes fakes;
  ResetGameData();
  battle_process().start([] { return make_system(true, false); });
  system_t& system = *current_system();
  set_grid_size(64, 64);

  // Records 0 to 100 belong to one unit each, and record 101 is shared by the traps. Units and
  // traps hold pointers into this vector, so it must not be resized after this.
  std::vector<velkor::info::unitinf_t> infos(102, velkor::info::unitinf_t{});
  for (velkor::info::unitinf_t& info : infos) reinterpret_cast<std::uint8_t*>(&info)[16] = 1;  // one cell
  std::shared_ptr<unit::unit_t> lead;
  for (std::int32_t i = 0; i < 101; ++i) {
    unit::object_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = &infos[static_cast<std::size_t>(i)];
    // Enemies start at {1, 40} and end with i = 100 at {40, 41}, about 30 rows from the lead unit
    // at {10, 10}.
    args.cell = i == 0 ? grid_point_t{10, 10} : grid_point_t{i % 60, 40 + i / 60};
    args.type = i == 0 ? 1 : 0x100;
    auto unit = std::make_shared<battle_test::TestUnit>(args);
    unit->area = {args.cell.x, args.cell.z, args.cell.x + 1, args.cell.z + 1};
    // The lead pointer is copied here because the next line moves the local one into the map.
    if (i == 0) lead = unit;
    system.units[unit->serial] = std::move(unit);
  }
  // Gives five traps, at x 5, 8, 11, 14 and 17, three rows from the lead unit's starting row.
  for (std::int32_t x = 5; x < 20; x += 3) {
    unit::trap_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = &infos[101];
    args.cell = {x, 13};
    system.lowers.add(std::make_shared<unit::ltrap_t>(args));
  }

  act::orders_t orders;
  // Room for one order per step is reserved up front, and clear() keeps that storage, so growth of
  // the list is not charged to the steps.
  orders.reserve(kSteps);
  auto walk = [&] {
    orders.clear();
    // Even steps use direction 2 and odd steps direction 6. As kSteps is even, the steps pair off
    // and each walk begins where the last one began.
    for (int i = 0; i < kSteps; ++i) logic::move_unit_step(orders, *lead, 0, 0, (i & 1) == 0 ? 2 : 6, false);
  };
  // An unmeasured walk first, so that one-time setup inside the step code is not counted.
  walk();

  long allocations = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    test_support::AllocationCount count;
    walk();
    allocations += count.count();
    steps += kSteps;
  }
  state.counters["allocations_per_step"] = steps > 0 ? static_cast<double>(allocations) / steps : 0.0;
  // kIsRate divides the steps by the elapsed time and kInvert turns the result over: 1,000 steps
  // in 200 microseconds come out as 200 nanoseconds each.
  state.counters["ns_per_step"] = benchmark::Counter(
      static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

  // The orders and the lead pointer are dropped before the battle is released, so no reference
  // held here outlives it. The unit records are still alive at that point.
  orders.clear();
  lead.reset();
  battle_process().release_body();
  ResetGameData();
}
BENCHMARK(BM_MoveUnitStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
