/*
 * Turns requested start times into positions within a motion. A length that is zero, negative,
 * infinite or not a number gives a start of 0.0 throughout.
 */
#include "puppet/holder/motion_start.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vlib/random/xorshift.h"

namespace velkor::puppet {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

bool usable_length(double length) { return length > 0.0 && std::isfinite(length); }

Xorshift::xorshift_t<64>& holder_random() {
  // Seeded on first use; seed_holder_random then replaces that state.
  static Xorshift::xorshift_t<64> generator = [] {
    Xorshift::xorshift_t<64> fresh;
    fresh.reseed();
    return fresh;
  }();
  return generator;
}

}  // namespace

void seed_holder_random(std::uint64_t state) { holder_random().set_state(state); }

double random_start_offset(bool wanted, double length) {
  if (!wanted || !usable_length(length)) return 0.0;
  constexpr float kLow = 0.0f;
  constexpr float kHigh = 0.75f;
  const float u = static_cast<float>(holder_random().next()) / 4294967296.0f;
  return static_cast<double>(kLow + (kHigh - kLow) * u) * length;
}

void normalize_start(double& start, std::int32_t& passes, double length) {
  if (!usable_length(length)) {
    start = 0.0;
  } else if (start >= kLargest) {
    start = length;
    passes = 0;
  } else {
    // Stops when the passes run out, even if the start is still too large: length 2.0, start 5.0
    // and 1 pass leave 3.0 and 0 passes, which the callers treat as finished.
    while (start >= length && passes > 0) {
      start -= length;
      --passes;
    }
  }
  passes = std::max(passes, 0);
}

double loop_start(double start, double length) {
  if (!usable_length(length)) return 0.0;
  if (start < kLargest) return std::fmod(start, length);
  if (start >= kLargest) return length;
  // Only a start that is not a number fails both comparisons and gets here.
  return 0.0;
}

}  // namespace velkor::puppet
