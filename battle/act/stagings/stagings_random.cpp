/*
 * Holds the generator behind random flights and draws reals from it. uniform_real does not seed by
 * itself, so seed_fling_generator_once has to run before the first draw.
 */
#include "battle/act/stagings/stagings_random.h"

#include <utility>

#include "vlib/random/random_seed.h"

namespace velkor {

fling_generator_t& fling_generator() {
  static fling_generator_t generator;
  return generator;
}

void seed_fling_generator_once() {
  fling_generator_t& generator = fling_generator();
  if (generator.seeded) return;
  generator.state.set_state(NewRandomSeed()[0]);
  generator.seeded = true;
}

double uniform_real(double lo, double hi) {
  if (lo > hi) std::swap(lo, hi);
  if (lo == hi) return lo;
  return fling_generator().state.canonical_real() * (hi - lo) + lo;
}

}  // namespace velkor
