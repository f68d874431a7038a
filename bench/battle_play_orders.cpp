// Playing one turn's orders for 100 units on the recording view: 100 steps, 20 waits in place,
// 10 hide orders of 10 units and 20 discards. Each order hangs its commands in the view's two
// queues through the runner; beside it, the same batch played as it was before, each order only
// noted in the play log. Seconds per batch, and the allocations of one batch's play (the nodes
// and selections it makes; the batch itself is built outside the count).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/actors/movement_orders.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/act/orders/views/view_orders.h"
#include "battle/core/recording_view.h"
#include "scene/node/advancer.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

namespace act = velkor::battle::act;

constexpr std::int32_t kUnits = 100;
constexpr std::int32_t kStill = 20;
constexpr std::int32_t kHideOrders = 10;
constexpr std::int32_t kDiscards = 20;

// An order as the batch played it before: its kind and units noted, nothing queued.
class noted_t : public act::order_t {
 public:
  explicit noted_t(std::shared_ptr<act::order_t> order) : order_(std::move(order)) {}
  void play(act::runner_t& runner) override { order_t::play(runner); }
  std::string kind() const override { return order_->kind(); }
  std::vector<std::int32_t> serials() const override { return order_->serials(); }

 private:
  std::shared_ptr<act::order_t> order_;
};

act::orders_t TurnBatch(const std::vector<std::shared_ptr<int>>& owners) {
  act::orders_t orders;
  for (std::int32_t unit = 1; unit <= kUnits; ++unit) {
    auto step = std::make_shared<act::move_t>();
    step->unit = unit;
    step->dest = {unit % 10, unit / 10};
    step->dir = unit % 8;
    step->duration = std::numeric_limits<double>::quiet_NaN();
    step->sets_pace = unit == 1 ? 1 : 0;
    orders.push_back(std::move(step));
  }
  for (std::int32_t unit = 1; unit <= kStill; ++unit) orders.push_back(std::make_shared<act::still_t>(unit, -1));
  for (std::int32_t order = 0; order < kHideOrders; ++order) {
    std::vector<act::hides_t::entry_t> entries;
    for (std::int32_t i = 0; i < kUnits / kHideOrders; ++i)
      entries.emplace_back(order * 10 + i + 1, 0.0, owners[order]);
    auto hides = std::make_shared<act::hides_t>(std::move(entries), 0);
    hides->subject = order + 1;
    hides->barrier = 1;
    orders.push_back(std::move(hides));
  }
  for (std::int32_t unit = 1; unit <= kDiscards; ++unit)
    orders.push_back(std::make_shared<act::discard_t>(unit, std::make_shared<int>(unit)));
  return orders;
}

// Argument: 1 the orders play, 0 they are only noted.
void BM_PlayTurnBatch(benchmark::State& state) {
  const bool plays = state.range(0) != 0;
  std::vector<std::shared_ptr<int>> owners;
  for (std::int32_t i = 0; i < kHideOrders; ++i) owners.push_back(std::make_shared<int>(i));
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    velkor::advancer::container_t advancers;
    auto view = std::make_unique<velkor::Interface::recording_view_t>(advancers);
    act::orders_t orders = TurnBatch(owners);
    if (!plays)
      for (auto& order : orders) order = std::make_shared<noted_t>(std::move(order));
    state.ResumeTiming();
    const test_support::AllocationCount count;
    act::play_orders(view.get(), orders);
    allocations += count.count();
    state.PauseTiming();
    orders.clear();
    view.reset();
    state.ResumeTiming();
  }
  state.counters["allocations_per_batch"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_PlayTurnBatch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
