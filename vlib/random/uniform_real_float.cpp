#include "vlib/random/uniform_real_float.h"

namespace velkor {

float uniform_real_float(xorshift32_t& generator, float lo, float hi) {
  const float draw = static_cast<float>(generator.next31());
  return lo + (hi - lo) * draw / 2147483648.0f;
}

}  // namespace velkor
