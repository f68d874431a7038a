// Thirty actor suborders of one action run onto its two chains of the recording view: called units
// entering in four styles, erasures with and without smoke, hides, fades, dropped items, new looks,
// idle motions, conditions, auras, faces, hugs and dashes. Seconds and allocations per batch (the
// batch itself is built outside the count), and the allocations of a frame once every command of
// the batch has played.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/anchor_chain.h"
#include "battle/act/orders/actors/called_units.h"
#include "battle/act/orders/actors/condition_change_orders.h"
#include "battle/act/orders/actors/dash_actor.h"
#include "battle/act/orders/markers/detection_suborders.h"
#include "battle/act/orders/views/display_suborders.h"
#include "battle/act/orders/items/drop_orders.h"
#include "battle/act/orders/actors/erase_actor.h"
#include "battle/act/orders.h"
#include "battle/act/timing.h"
#include "battle/core/recording_view.h"
#include "scene/node/advancer.h"
#include "tests/battle/plain_unit.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

namespace act = velkor::battle::act;

// Two rounds of the fifteen cases below, so each case occurs twice in a batch.
constexpr int kBatch = 30;

// Units for the entries, standing on a cell of their own.
struct arrivals_t {
  // Gives unit i the serial 0x20000000 + i, the same number that the suborder of index i computes,
  // so an entry's unit and its serial agree.
  arrivals_t() {
    reinterpret_cast<std::uint8_t*>(&info)[16] = 1;  // one cell
    for (std::int32_t i = 0; i < kBatch; ++i) {
      velkor::battle::unit::object_args_t args;
      args.serial = 0x20000000 + i;
      // Every unit is handed the address of this object's own info, so a copy of the struct would
      // still hold units made with the original's.
      args.info = &info;
      // Cells fill rows of ten: unit 23 stands at column 3, row 2.
      args.cell = {i % 10, i / 10};
      units.push_back(std::make_shared<battle_test::TestUnit>(args));
    }
  }
  // Declared before the units, so it is destroyed after them.
  velkor::info::unitinf_t info{};
  std::vector<std::shared_ptr<battle_test::TestUnit>> units;
};

// The index must lie in 0 to kBatch - 1, as it also selects the standing unit. Cases repeat after
// 15, an odd step, so the two suborders of a case have indices of opposite parity; the choices by
// index % 2 therefore cover both variants.
std::shared_ptr<act::suborder_t> Suborder(int index, const arrivals_t& arrivals) {
  const std::int32_t unit = 0x20000000 + index;
  switch (index % 15) {
    case 0:
    case 1:
    case 2:
    case 3: {
      const auto& standing = arrivals.units[static_cast<std::size_t>(index)];
      // Indices 0 to 3 and 15 to 18 come here, and both groups give 1 to 4 for the style argument.
      return act::make_add_actor(standing, unit, 10.0, 20.0, {0x24000003}, {}, 1 + index % 5, 1,
                                 std::make_shared<int>(0));
    }
    case 4: {
      auto erase = std::make_shared<act::erase_actors_t>();
      erase->targets = {unit, unit + 100, unit + 200};
      erase->hold = std::make_shared<int>(0);
      // Index 4 gives 2 and index 19 gives 0.
      erase->value = index % 2 == 0 ? 2 : 0;
      return erase;
    }
    case 5:
      // Index 5 passes true, index 20 false.
      return std::make_shared<act::erase_actor_t>(unit, 0.5, index % 2 != 0);
    case 6:
      return std::make_shared<act::hide_actor_t>(unit);
    case 7:
      return std::make_shared<act::ignite_actor_t>(unit, true, true);
    case 8:
      return std::make_shared<act::drop_items_t>(std::vector<std::int32_t>{unit, unit + 100}, std::make_shared<int>(0));
    case 9: {
      auto modify = std::make_shared<act::modify_actor_s>();
      modify->serial = unit;
      modify->footer.hp = 10.0;
      modify->footer.max_hp = 20.0;
      return modify;
    }
    case 10: {
      auto passive = std::make_shared<act::set_pasive_so>();
      passive->serial = unit;
      passive->effect = 2;
      return passive;
    }
    case 11:
      return std::make_shared<act::actor_condition_so>(unit, std::vector<std::int32_t>{0x24000003, 0x24000010});
    case 12: {
      auto aura = std::make_shared<act::change_aura_so>();
      aura->serial = unit;
      return aura;
    }
    case 13:
      return std::make_shared<act::begin_hug_so>(unit, unit + 1);
    default:
      return std::make_shared<act::dash_actor_t>(unit, 3, 4, 5, true, unit);
  }
}

act::timing_t Timing() {
  act::timing_t timing;
  // Moments rise by a tenth from 0, so the one at position 3 is 0.3.
  for (std::size_t i = 0; i < timing.moments.size(); ++i) timing.moments[i] = 0.1 * static_cast<double>(i);
  return timing;
}

// Argument: 1 with a frame counted once the batch has played, 0 the batch's run alone.
void BM_ActorOrderBatch(benchmark::State& state) {
  // The timing and the units are made once and shared by all iterations; the view, the chains and
  // the batch are made afresh each time.
  const act::timing_t timing = Timing();
  const arrivals_t arrivals;
  long allocations = 0;
  long idle_allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Must outlive the view, which is constructed on it, so it is declared first.
    velkor::advancer::container_t advancers;
    auto view = std::make_unique<velkor::Interface::recording_view_t>(advancers);
    // Each chain starts at a dummy node pushed onto its own driver, which gives the first command
    // of the batch a node to follow.
    act::anchor_pair_t chains{{view.get(), view->first_driver().push(std::make_shared<velkor::driver::dummy_t>())},
                              {view.get(), view->second_driver().push(std::make_shared<velkor::driver::dummy_t>())}};
    std::vector<std::shared_ptr<act::suborder_t>> batch;
    for (int index = 0; index < kBatch; ++index) batch.push_back(Suborder(index, arrivals));
    state.ResumeTiming();
    // Constructed after the batch is ready, so only allocations made by the runs are counted.
    const test_support::AllocationCount count;
    for (const auto& suborder : batch) suborder->run(view.get(), chains, timing);
    allocations += count.count();
    state.PauseTiming();
    if (state.range(0) != 0) {
      // At most two seconds of play in steps of a sixtieth; it stops as soon as neither driver
      // reports work.
      for (int frame = 0; frame < 120; ++frame) {
        // Both results are stored before they are tested: joining the calls with || would skip the
        // second driver while the first is busy.
        const bool first = view->first_driver().drive(1.0 / 60.0);
        const bool second = view->second_driver().drive(1.0 / 60.0);
        if (!first && !second) break;
      }
      // A separate count for one more frame of both drivers. The timer is stopped here, so the
      // frame adds to the counter but not to the reported time.
      const test_support::AllocationCount idle;
      view->first_driver().drive(1.0 / 60.0);
      view->second_driver().drive(1.0 / 60.0);
      idle_allocations += idle.count();
    }
    // The batch and the view are torn down with the timer still stopped, so their destruction is
    // not measured.
    batch.clear();
    view.reset();
    state.ResumeTiming();
  }
  // At least 1, so the averages below never divide by zero.
  const double iterations = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["allocations_per_batch"] = static_cast<double>(allocations) / iterations;
  // Reads 0 for argument 0, where no idle frame is driven.
  state.counters["allocations_per_idle_frame"] = static_cast<double>(idle_allocations) / iterations;
}
BENCHMARK(BM_ActorOrderBatch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
