// Appending log lines: 10,000 show-log suborders to one action and 10,000 log orders to one order
// vector, with the time and allocations of one append; and one flash of every unit over 200
// companions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "battle/logic/orders/show_log.h"
#include "data/sections/game_data_reset.h"
#include "tests/battle/plain_unit.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using namespace velkor::battle;

constexpr int kAppends = 10000;

// Turns a total over all iterations into a figure for one append: 30,000 allocations in 3
// iterations are 30,000 / (3 * 10,000) = 1. The lower bound of 1 keeps the divisor from being
// zero.
void Report(benchmark::State& state, long allocations) {
  const double appends = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1)) * kAppends;
  state.counters["allocations_per_append"] = static_cast<double>(allocations) / appends;
  // Seconds per append.
  state.counters["time_per_append"] = benchmark::Counter(
      kAppends, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AppendLogSuborders(benchmark::State& state) {
  const logic::log_text_t text = std::make_shared<const std::string>("The slime takes 12 damage.");
  long allocations = 0;
  for (auto _ : state) {
    // A new action each time starts with an empty log, so the cost of growing it to 10,000 entries
    // is part of every iteration. The text is made before the loop and stays out of the count.
    act::action_t action;
    const test_support::AllocationCount count;
    for (int i = 0; i < kAppends; ++i) logic::append_show_log(action, text);
    allocations += count.count();
    benchmark::DoNotOptimize(action.log_suborders.data());
  }
  Report(state, allocations);
}
BENCHMARK(BM_AppendLogSuborders)->Unit(benchmark::kMillisecond);

void BM_AppendLogOrders(benchmark::State& state) {
  const logic::log_text_t text = std::make_shared<const std::string>("The slime takes 12 damage.");
  // No battle is started here: the unit gets a serial and a record and no owner. The record is
  // declared before the unit that points to it, so it outlives the unit.
  velkor::info::unitinf_t info{};
  unit::object_args_t args;
  args.serial = 0x20000001;
  args.info = &info;
  battle_test::TestUnit unit(args);
  long allocations = 0;
  for (auto _ : state) {
    act::orders_t orders;
    const test_support::AllocationCount count;
    for (int i = 0; i < kAppends; ++i) logic::append_unit_log_order(orders, unit, nullptr, text);
    allocations += count.count();
    benchmark::DoNotOptimize(orders.data());
  }
  Report(state, allocations);
}
BENCHMARK(BM_AppendLogOrders)->Unit(benchmark::kMillisecond);

// Unlike the append benchmarks this one needs a running battle, since the flash finds its units
// through the system. It reports time alone.
void BM_FlashAllUnits(benchmark::State& state) {
  scene_test::ScopedFakes fakes;
  ResetGameData();
  battle_process().start([] { return make_system(true, false); });
  system_t& system = *current_system();
  velkor::info::unitinf_t info{};
  std::vector<std::shared_ptr<battle_test::TestUnit>> companions;
  for (std::uint32_t i = 0; i < 200; ++i) {
    unit::object_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = &info;
    args.type = 0x0002;
    auto companion = std::make_shared<battle_test::TestUnit>(args);
    // The index makes each key distinct, so all 200 companions keep an entry of their own.
    system.valet_order[{i, false}] = companion;
    companions.push_back(std::move(companion));
  }
  for (auto _ : state) {
    act::orders_t orders;
    logic::append_flash_all_units(system, orders);
    benchmark::DoNotOptimize(orders.data());
  }
  // Gives up the local references before the battle is released, while info, to which the
  // companions point, is still alive.
  companions.clear();
  battle_process().release_body();
  ResetGameData();
}
BENCHMARK(BM_FlashAllUnits)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
