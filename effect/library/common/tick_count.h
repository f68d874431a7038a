#pragma once
// The ticks of a period T that an update from `elapsed` − dt to `elapsed` passes:
// trunc(elapsed / T) − trunc((elapsed − dt) / T), each quotient as an unsigned count (0 below
// one period, NaN included). None on a first update (dt 0); every batch of a long frame.
#include <cmath>
#include <cstdint>

namespace efEffect {

inline uint64_t WholePeriods(double time, double period) {
  const double count = std::trunc(time / period);
  if (!(count > 0.0)) return 0;
  return count >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(count);
}

inline uint64_t TickCount(double elapsed, double dt, double period) {
  // A period of zero (or less, or NaN) has no ticks: counted, it would tick without end.
  if (!(period > 0.0)) return 0;
  const uint64_t now = WholePeriods(elapsed, period);
  const uint64_t before = WholePeriods(elapsed - dt, period);
  return now > before ? now - before : 0;
}

}  // namespace efEffect
