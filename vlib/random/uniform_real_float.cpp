#include "vlib/random/uniform_real_float.h"

#include <cmath>

namespace velkor {

float uniform_real_float(xorshift32_t& generator, float lo, float hi) {
  const float draw = static_cast<float>(generator.next31());
  const float value = lo + (hi - lo) * draw / 2147483648.0f;
  // The draws nearest 2^31 round up to hi in single precision; hi stays out of the range.
  if (value == hi && lo != hi) return std::nextafter(hi, lo);
  return value;
}

}  // namespace velkor
