// The action-sequence builder on the recording view: one action of 20 subjects over a motion of
// 12 parts, built in a runner of its own; beside it the same use shown as plain log orders, one
// line per subject. Then a frame driving the chains of 100 such actions played as one batch.
// Seconds per build or frame, and the allocations of each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/sequence/action_sequence.h"
#include "battle/act/motion/motion.h"
#include "battle/act/orders.h"
#include "battle/act/runner.h"
#include "battle/core/recording_view.h"
#include "scene/node/advancer.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

namespace act = velkor::battle::act;

constexpr std::int32_t kSubjects = 20;
constexpr std::int32_t kParts = 12;
constexpr std::int32_t kActions = 100;
constexpr std::uint32_t kMotion = 0x23000001;

// A part that hangs one command behind its anchor on the second chain.
class sound_part_t : public act::part_t {
 public:
  void emit(const act::anchor_nodes_t& nodes, act::runner_t& runner, act::action_t&, double, const act::timing_t&,
            const act::motion_t&, bool) const override {
    runner.iface->sound(*nodes.second, "sb001");
  }
};

const act::motion_map_t& Motions() {
  static const act::motion_map_t motions = [] {
    act::motion_map_t made;
    act::motion_t& motion = made[act::motion_key(kMotion, 0)];
    motion.name = "ATTACK01";
    for (std::int32_t i = 0; i < kParts; ++i)
      motion.parts[0x200][0.05 * (i % 4)].push_back(std::make_shared<sound_part_t>());
    return made;
  }();
  return motions;
}

std::shared_ptr<act::action_t> Action(std::int32_t user) {
  auto action = std::make_shared<act::action_t>();
  action->user.serial = user;
  action->user.area = action->user.to_area = {user % 30, user / 30, user % 30 + 1, user / 30 + 1};
  action->motion_key = static_cast<std::int32_t>(kMotion);
  for (std::int32_t i = 0; i < kSubjects; ++i) {
    act::subject_t& subject = action->subjects.emplace_back();
    subject.serial = 1000 + user * kSubjects + i;
    subject.hit_level = 2;
  }
  return action;
}

// The action played through the builder on the given motions.
class built_action_t : public act::order_t {
 public:
  explicit built_action_t(std::shared_ptr<act::action_t> action) : action_(std::move(action)) {}
  void play(act::runner_t& runner) override { act::build_action_sequence(*action_, runner, Motions()); }
  std::string kind() const override { return "action"; }
  std::vector<std::int32_t> serials() const override { return action_->serials(); }

 private:
  std::shared_ptr<act::action_t> action_;
};

// Argument: 1 the builder, 0 one log order of a line per subject.
void BM_BuildAction(benchmark::State& state) {
  const bool builds = state.range(0) != 0;
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    velkor::advancer::container_t advancers;
    auto view = std::make_unique<velkor::Interface::recording_view_t>(advancers);
    std::shared_ptr<act::action_t> action = Action(1);
    act::orders_t orders;
    if (builds) {
      orders.push_back(std::make_shared<built_action_t>(action));
    } else {
      auto log = std::make_shared<act::log_t>(0, "");
      for (std::int32_t i = 0; i < kSubjects; ++i) log->lines.push_back("The rat takes 3 damage.");
      orders.push_back(std::move(log));
    }
    state.ResumeTiming();
    const test_support::AllocationCount count;
    act::play_orders(view.get(), orders);
    allocations += count.count();
    state.PauseTiming();
    orders.clear();
    view.reset();
    state.ResumeTiming();
  }
  state.counters["allocations_per_build"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_BuildAction)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One frame of both queues while 100 actions' chains run; a new batch when they are done.
void BM_DriveActionChains(benchmark::State& state) {
  velkor::advancer::container_t advancers;
  auto view = std::make_unique<velkor::Interface::recording_view_t>(advancers);
  long allocations = 0;
  bool busy = false;
  for (auto _ : state) {
    if (!busy) {
      state.PauseTiming();
      view = std::make_unique<velkor::Interface::recording_view_t>(advancers);
      act::orders_t orders;
      for (std::int32_t user = 1; user <= kActions; ++user)
        orders.push_back(std::make_shared<built_action_t>(Action(user)));
      act::play_orders(view.get(), orders);
      state.ResumeTiming();
    }
    const test_support::AllocationCount count;
    const bool first = view->first_driver().drive(1.0 / 60.0);
    const bool second = view->second_driver().drive(1.0 / 60.0);
    allocations += count.count();
    busy = first || second;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_DriveActionChains)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
