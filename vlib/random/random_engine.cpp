/*
 * Keeps one shared xorshift128 engine that the integer and real draws here both advance through
 * random_u32, so reseeding it restarts both.
 */
#include "vlib/random/random_engine.h"

#include "vlib/random/random_draws.h"

namespace velkor {

Xorshift::xorshift128_t& global_random_engine() {
  // Constructed on first use, so code that draws during another file's static
  // initialisation still finds a seeded engine.
  static Xorshift::xorshift128_t engine = [] {
    Xorshift::xorshift128_t seeded;
    const random_seed128_t seed = NewRandomSeed();
    seeded.x = seed[0];
    seeded.y = seed[1];
    seeded.z = seed[2];
    seeded.w = seed[3];
    return seeded;
  }();
  return engine;
}

namespace {
[[maybe_unused]] const bool engine_seeded_at_start = (global_random_engine(), true);
}  // namespace

// Fetching the engine first completes its one-time random seeding, which therefore cannot
// overwrite this seed later.
void seed_global_random_engine(const random_seed128_t& seed) noexcept {
  Xorshift::xorshift128_t& engine = global_random_engine();
  engine.x = seed[0];
  engine.y = seed[1];
  engine.z = seed[2];
  engine.w = seed[3];
}

std::uint32_t random_u32() noexcept { return global_random_engine().next(); }

float draw_uniform_real(const uniform_real_range_t& range) noexcept {
  const std::uint32_t r = random_u32();
  // The float conversion rounds r from 0xFFFFFF80 up to 2^32, so u can be exactly 1.
  const float u = static_cast<float>(r) / 4294967296.0f;
  return range.lo + (range.hi - range.lo) * u;
}

int draw_uniform_int(const uniform_int_range_t& range) noexcept {
  struct global_source_t {
    std::uint32_t next() noexcept { return random_u32(); }
  } source;
  // May take several outputs: for 1 to 6, r of 4294967292 and above is redrawn to keep the six
  // results equally likely.
  return draw_uniform_int_from(source, range.lo, range.hi);
}

}  // namespace velkor
