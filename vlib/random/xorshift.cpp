/*
 * Turns raw xorshift outputs into fractions and yes-or-no draws, and fills 64-bit generators from
 * stored elements or fresh seeds. A probability strictly between 0 and 1 costs two generator steps
 * and any other costs none, so changing a p can shift the later draws from the same generator.
 */
#include "vlib/random/xorshift.h"

#include "vlib/tree/packed_value.h"
#include "vlib/random/random_seed.h"

double xorshift32_t::canonical_real() noexcept {
  const double d1 = next31();
  const double d2 = next31();
  // The second draw is the high half: d1 = 0 with d2 = 2^30 gives 0.5.
  return (d1 + d2 * 2147483648.0) / 4611686018427387904.0;
}

bool xorshift32_t::chance(double p) noexcept {
  if (p >= 1.0) return true;
  if (!(p > 0.0)) return false;
  return p > canonical_real();
}

namespace velkor::Xorshift {

double xorshift_t<64>::canonical_real() noexcept {
  const double d1 = next();
  const double d2 = next();
  return (d1 + d2 * 4294967296.0) / 18446744073709551616.0;
}

bool xorshift_t<64>::test_probability(double p) noexcept {
  if (p >= 1.0) return true;
  if (!(p > 0.0)) return false;
  return p > canonical_real();
}

bool xorshift_t<64>::read(const packed_value_t& element) noexcept {
  const packed_result_t<std::int64_t> value = element.as_int64();
  if (!value.ok) return false;
  state_ = static_cast<std::uint64_t>(value.value);
  return true;
}

bool chance(xorshift32_t& generator, double p) noexcept { return generator.chance(p); }

bool chance(xorshift32_t& first, xorshift32_t& second, bool use_second, double p) noexcept {
  return (use_second ? second : first).chance(p);
}

bool read_shared(shared_generator_t& generator, const packed_node_t*& cursor, const packed_node_t* end) {
  if (cursor == end) return false;
  const packed_node_t& element = *cursor;
  if (element.type() == packed_null) {
    generator.reset();
    ++cursor;
    return true;
  }
  // The element is consumed even when its read fails; an existing generator then keeps its state,
  // and an empty pointer stays empty.
  ++cursor;
  if (generator) return generator->read(element);
  auto fresh = std::make_shared<xorshift_t<64>>();
  if (!fresh->read(element)) return false;
  generator = std::move(fresh);
  return true;
}

void xorshift_t<64>::reseed() {
  const random_seed128_t seed = NewRandomSeed();
  state_ = (static_cast<std::uint64_t>(seed[0]) << 32) | seed[1];
}

}  // namespace velkor::Xorshift
