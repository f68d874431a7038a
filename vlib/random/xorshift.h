#pragma once
// The xorshift generator shapes that game objects keep: a 32-bit one, a 64-bit one and the
// 128-bit shape of the global engine (vlib/random/random_engine.h).
#include <cstdint>
#include <memory>

class packed_value_t;
class packed_node_t;

class xorshift32_t {
 public:
  explicit xorshift32_t(std::uint32_t state) noexcept : state_(state) {}

  std::uint32_t next() noexcept {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  void discard(std::uint64_t count) noexcept {
    for (; count != 0; --count) next();
  }

  std::uint32_t state() const noexcept { return state_; }
  void set_state(std::uint32_t state) noexcept { state_ = state; }
  // The state as a word that a stream drawing from copies can keep in place.
  std::uint32_t& state_word() noexcept { return state_; }

  // The 31-bit output that the probability test draws: the new state shifted right by one.
  std::uint32_t next31() noexcept { return next() >> 1; }
  // (d1 + d2 * 2^31) / 2^62 of two 31-bit outputs, in [0, 1).
  double canonical_real() noexcept;
  // True with probability p; p >= 1 and p <= 0 (NaN included) draw nothing.
  bool chance(double p) noexcept;

 private:
  std::uint32_t state_;
};

namespace velkor::Xorshift {

template <int Bits>
class xorshift_t;

template <>
class xorshift_t<64> {
 public:
  // Default-constructed generators start from this fixed state, the same in every run.
  static constexpr std::uint64_t kDefaultSeed = 88172645463325252ull;

  xorshift_t() noexcept : state_(kDefaultSeed) {}
  explicit xorshift_t(std::uint64_t state) noexcept : state_(state) {}

  // The state becomes (s0 << 32) | s1 of a fresh NewRandomSeed.
  void reseed();

  // Returns the low 32 bits of the new state.
  std::uint32_t next() noexcept {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_);
  }
  void discard(std::uint64_t count) noexcept {
    for (; count != 0; --count) next();
  }

  std::uint64_t state() const noexcept { return state_; }
  void set_state(std::uint64_t state) noexcept { state_ = state; }

  // (d1 + d2 * 2^32) / 2^64 of two outputs, in [0, 1).
  double canonical_real() noexcept;
  // True with probability p; p >= 1 and p <= 0 (NaN included) draw nothing.
  bool test_probability(double p) noexcept;

  // Takes the element's signed 64-bit reading (integers, reals, decimal strings) as the state;
  // false and the state unchanged when it has none.
  bool read(const packed_value_t& element) noexcept;

 private:
  std::uint64_t state_;  // in memory low word first, as the saves hold it
};

// The probability test on a 32-bit generator; the second form tests on `second` when `use_second`.
bool chance(xorshift32_t& generator, double p) noexcept;
bool chance(xorshift32_t& first, xorshift32_t& second, bool use_second, double p) noexcept;

// Reads one array element into a shared generator: a null element drops the generator, an
// existing generator is read in place, otherwise a new one is kept only when the read succeeds.
// Returns false at the end of the array or when the element held no 64-bit integer.
using shared_generator_t = std::shared_ptr<xorshift_t<64>>;
bool read_shared(shared_generator_t& generator, const packed_node_t*& cursor, const packed_node_t* end);

// The xorshift128 shape: four words, each step returns the new w.
struct xorshift128_t {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t z = 0;
  std::uint32_t w = 0;

  std::uint32_t next() noexcept {
    const std::uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
  }
};

}  // namespace velkor::Xorshift
