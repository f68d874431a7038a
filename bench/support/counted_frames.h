#pragma once
// The measured loop of the frame benchmarks: one frame per iteration, with the allocations the
// warm frames make reported as "allocations_per_frame" (the path should allocate nothing).
#include <benchmark/benchmark.h>

#include "tests/support/counting/allocation_counter.h"

namespace bench_support {

// Runs `frame` once per iteration; answers how many frames ran.
template <typename Frame>
long RunCountedFrames(benchmark::State& state, Frame&& frame) {
  long frames = 0;
  const test_support::AllocationCount allocations;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      frames ? static_cast<double>(allocations.count()) / static_cast<double>(frames) : 0.0;
  return frames;
}

}  // namespace bench_support
