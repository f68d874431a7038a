/*
 * Restarts the 64-bit generator from two words of a fresh random seed.
 */
#include "vlib/xorshift.h"

#include "vlib/random_seed.h"

namespace velkor::Xorshift {

void xorshift_t<64>::reseed() {
  const random_seed128_t seed = NewRandomSeed();
  state_ = (static_cast<std::uint64_t>(seed[0]) << 32) | seed[1];
}

}  // namespace velkor::Xorshift
