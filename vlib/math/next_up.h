#pragma once
// The next representable double above a value.
#include <cmath>
#include <limits>

namespace velkor {

// NaN and plus infinity come back unchanged; either zero gives the smallest positive subnormal.
inline double next_up(double x) {
  if (std::isnan(x) || x == std::numeric_limits<double>::infinity()) return x;
  return std::nextafter(x, std::numeric_limits<double>::infinity());
}

}  // namespace velkor
