#pragma once
// The xorshift generator shapes that game objects keep: a 32-bit one, a 64-bit one and the
// 128-bit shape of the global engine (vlib/random_engine.h).
#include <cstdint>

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

 private:
  std::uint64_t state_;  // in memory low word first, as the saves hold it
};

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
