#pragma once
// A single-precision uniform draw from a caller's 32-bit xorshift generator.
#include "vlib/random/xorshift.h"

namespace velkor {

// lo + (hi - lo) * d / 2^31 with d the generator's next 31-bit output; hi is never reached (a
// draw that rounds up to it gives the float next to it).
float uniform_real_float(xorshift32_t& generator, float lo, float hi);

}  // namespace velkor
