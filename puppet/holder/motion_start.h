#pragma once
// Where a motion starts: the random start of looping motions, the folding of a start time into
// a number of passes, and the start of a looping motion at a given time.
#include <cstdint>

namespace velkor::puppet {

// 0.0 unless `wanted` and the length is positive and finite; otherwise a point in the first
// three quarters, drawn from the holders' own generator.
double random_start_offset(bool wanted, double length);
// Reseeds the holders' generator with a fixed state.
void seed_holder_random(std::uint64_t state);

// Folds whole passes of `start` into `passes`; a start at the largest double or above goes to
// the end with no pass left.
void normalize_start(double& start, std::int32_t& passes, double length);

// The start of a looping motion asked to start at `start`: its place in the loop, the end for a
// start at the largest double or above, 0.0 for a length that is not positive and finite.
double loop_start(double start, double length);

}  // namespace velkor::puppet
