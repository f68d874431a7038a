#pragma once
// The fling generator: one process-wide 32-bit xorshift state that the flights of blown-away
// units draw their arcs from, seeded on the first flight.
#include <cstdint>

#include "vlib/random/xorshift.h"

namespace velkor {

struct fling_generator_t {
  xorshift32_t state{0};
  bool seeded = false;
};

fling_generator_t& fling_generator();
// Seeds the generator with a fresh seed unless it was seeded already.
void seed_fling_generator_once();

// A uniform real in [lo, hi) from the fling generator: two 31-bit draws, the first the low part.
// lo and hi are swapped when lo > hi; equal bounds give lo without a draw.
double uniform_real(double lo, double hi);

}  // namespace velkor
