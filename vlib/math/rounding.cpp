#include "vlib/math/rounding.h"

#include <cmath>
#include <limits>

namespace velkor {

namespace {

template <typename Real>
Real round_ties_to_even(Real x) {
  const Real half = Real(0.5);
  const bool positive = x >= Real(0);
  const Real c = positive ? x + half : x - half;
  Real r = positive ? std::floor(c) : std::ceil(c);
  // x + 0.5 lands on an odd integer exactly when x was a tie below it: step back toward zero.
  if (x - std::floor(x) == half && std::fmod(r, Real(2)) != Real(0)) r = positive ? r - Real(1) : r + Real(1);
  return r;
}

}  // namespace

double round_half_even(double value) { return round_ties_to_even(value); }
float round_half_even(float value) { return round_ties_to_even(value); }

std::int32_t truncate_to_int32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace velkor
