#pragma once
// A script number as the 32-bit integer a binding passes on: truncated toward zero; beyond the
// range it saturates, and NaN gives 0.
#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t ScriptNumberToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A script number in single precision, rounded to nearest; a number beyond the float's range
// becomes the infinity of its sign rather than an undefined conversion.
inline float ScriptNumberToFloat(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (value > kLargest) return std::numeric_limits<float>::infinity();
  if (value < -kLargest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}
