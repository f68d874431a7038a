#pragma once
// The next representable double or float above a value.
#include <cmath>
#include <limits>

namespace velkor {

// NaN and plus infinity come back unchanged; either zero gives the smallest positive subnormal.
inline double next_up(double x) {
  if (std::isnan(x) || x == std::numeric_limits<double>::infinity()) return x;
  return std::nextafter(x, std::numeric_limits<double>::infinity());
}

// The same for a float: its bit pattern plus one when positive, minus one when negative.
inline float next_float_up(float x) {
  if (std::isnan(x) || x == std::numeric_limits<float>::infinity()) return x;
  return std::nextafter(x, std::numeric_limits<float>::infinity());
}

}  // namespace velkor
