#pragma once
// The process's global xorshift128 engine behind the uniform draws of effects and scripts.
// It is seeded from NewRandomSeed at static initialisation; the floor generator loads a stored
// seed into it so that the same seed builds the same floor. No lock: main thread only.
#include <cstdint>

#include "vlib/random/random_seed.h"
#include "vlib/random/xorshift.h"

namespace velkor {

struct uniform_real_range_t {
  float lo;
  float hi;
};

struct uniform_int_range_t {
  std::int32_t lo;
  std::int32_t hi;
};

// The effects' draw bounds: [0, the largest float below 1] and [0, 1].
inline constexpr uniform_real_range_t uniform_float_bounds = {0.0f, 0.99999994f};
struct uniform_double_range_t {
  double lo;
  double hi;
};
inline constexpr uniform_double_range_t uniform_double_bounds = {0.0, 1.0};

Xorshift::xorshift128_t& global_random_engine();

// Loads the four words of `seed` as x, y, z, w.
void seed_global_random_engine(const random_seed128_t& seed) noexcept;

// One step of the global engine.
std::uint32_t random_u32() noexcept;

// lo + (hi - lo) * u in single precision, u = r / 2^32 (which may round up to 1).
float draw_uniform_real(const uniform_real_range_t& range) noexcept;

// A value in [lo, hi] by rejection; hi = lo - 1 stands for the full 32-bit range.
int draw_uniform_int(const uniform_int_range_t& range) noexcept;

}  // namespace velkor
