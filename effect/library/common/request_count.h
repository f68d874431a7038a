#pragma once
// A count taken from a request float: truncated, never below 0 (NaN included), at most 200, so
// a damaged request cannot make an effect spawn without end.
#include <cmath>

namespace efEffect {

inline constexpr int kMostRequestCount = 200;

inline int CountFromRequest(double value) {
  if (!(value > 0.0)) return 0;
  const double whole = std::trunc(value);
  return whole >= kMostRequestCount ? kMostRequestCount : static_cast<int>(whole);
}

}  // namespace efEffect
