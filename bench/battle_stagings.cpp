// The fling staging on the recording view: 20 units blown away from one centre, each on its own
// drawn arc, staged on an action's two chains and played. Seconds and allocations per batch; then
// a frame of the same chains while every flight still waits for its unit's pending work, which
// should allocate nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/anchor_chain.h"
#include "battle/act/stagings/stagings.h"
#include "battle/act/stagings/stagings_random.h"
#include "battle/act/timing.h"
#include "battle/core/recording_view.h"
#include "scene/driver/driver.h"
#include "scene/node/advancer.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

namespace act = velkor::battle::act;

constexpr std::int32_t kEntries = 20;

// Builds the same 20 entries on each call. The list of tokens must be either empty, for flights
// with nothing to wait for, or at least kEntries long, since it is indexed by entry.
act::fling_t Fling(const std::vector<std::shared_ptr<int>>& busy) {
  act::fling_t fling;
  fling.centre = {10.0f, 10.0f};
  for (std::int32_t i = 0; i < kEntries; ++i) {
    act::fling_entry_t entry;
    entry.unit = 100 + i;
    // Targets form rows of seven around {10, 10}: entry 0 goes to {7, 8}, entry 10 to {10, 10}
    // itself, and entry 19 to {12, 12}, which leaves the last row one short.
    entry.target_cell = {10 + (i % 7) - 3, 10 + (i / 7) * 2 - 2};
    entry.outcome = i % 4;
    if (!busy.empty()) entry.busy = busy[static_cast<std::size_t>(i)];
    fling.entries.push_back(std::move(entry));
  }
  return fling;
}

// Member order matters: the view is built on the advancers, and the chains take the view's address
// and push the two nodes, so each must follow what it uses. Because the chains keep that address,
// a stage has to stay where it was built, and both benchmarks construct it in place.
struct stage_t {
  velkor::advancer::container_t advancers;
  velkor::Interface::recording_view_t view{advancers};
  std::shared_ptr<velkor::driver::node_t> first = std::make_shared<velkor::driver::node_t>();
  std::shared_ptr<velkor::driver::node_t> second = std::make_shared<velkor::driver::node_t>();
  act::anchor_pair_t chains{{&view, view.first_driver().push(first)}, {&view, view.second_driver().push(second)}};
  act::timing_t timing;

  // Finishes the two nodes on which the chains are anchored. It is called after staging, so the
  // whole fling is already in place when the chains are let go.
  void start() {
    first->finish();
    second->finish();
  }
  void frame() {
    view.first_driver().drive(1.0 / 60.0);
    view.second_driver().drive(1.0 / 60.0);
  }
};

void BM_StageFlingOfTwenty(benchmark::State& state) {
  // A fixed seed makes runs comparable. It is set once, outside the loop, so successive batches
  // continue the sequence and draw different arcs.
  velkor::fling_generator() = {xorshift32_t(0x2545F491u), true};
  const act::fling_t fling = Fling({});
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Staging adds to the chains, so each batch needs a new stage. Building it with the clock
    // stopped and before the counter exists keeps its own allocations out of the result.
    auto stage = std::make_unique<stage_t>();
    stage->timing.moments[5] = 0.25;
    state.ResumeTiming();
    const test_support::AllocationCount count;
    act::stage_fling(fling, stage->view, stage->chains, stage->timing, 0, 0);
    stage->start();
    stage->frame();
    allocations += count.count();
    // Tearing down the stage is left out of the time, and the count has already been read.
    state.PauseTiming();
    stage.reset();
    state.ResumeTiming();
  }
  state.counters["allocations_per_batch"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_StageFlingOfTwenty)->Unit(benchmark::kMicrosecond);

// One stage serves all iterations here, because the flights are held back and a frame leaves them
// waiting.
void BM_FrameOfWaitingFlights(benchmark::State& state) {
  velkor::fling_generator() = {xorshift32_t(0x2545F491u), true};
  std::vector<std::shared_ptr<int>> busy;
  // This vector keeps a reference to each token until the function returns. The fling passed to
  // stage_fling is a temporary, so without the vector its tokens would have no owner here while
  // the frames run.
  for (std::int32_t i = 0; i < kEntries; ++i) busy.push_back(std::make_shared<int>(i));
  stage_t stage;
  act::stage_fling(Fling(busy), stage.view, stage.chains, stage.timing, 0, 0);
  stage.start();
  // Four frames run before counting, so one-time work of the first frames does not show up as a
  // cost per frame.
  for (int warm = 0; warm < 4; ++warm) stage.frame();
  long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationCount count;
    stage.frame();
    allocations += count.count();
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_FrameOfWaitingFlights)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
