/*
 * Hands out four-word seeds from one process-wide Mersenne Twister, and splits further seeds from
 * a state the caller owns. The twister, its lock and the device function live in one SeedSource;
 * the first request after start or after a device change seeds the twister with one device value
 * and drops 100 outputs. derive_seed uses none of this, so equal states give equal sequences.
 */
#include "vlib/random/random_seed.h"

#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>

namespace {

// MT19937 (32-bit), seeded with one 32-bit value.
class Mt19937 {
 public:
  explicit Mt19937(std::uint32_t seed) {
    state_[0] = seed;
    for (std::uint32_t i = 1; i < kSize; ++i) state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
  }

  std::uint32_t operator()() {
    if (index_ >= kSize) twist();
    std::uint32_t y = state_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
  }

  void discard(int count) {
    while (count-- > 0) (*this)();
  }

 private:
  static constexpr std::uint32_t kSize = 624;
  static constexpr std::uint32_t kShift = 397;

  // Works in place and in ascending order: from i = 227 on, (i + kShift) % kSize wraps to words
  // already renewed in this pass (227 reads word 0), so the order is part of the sequence.
  void twist() {
    for (std::uint32_t i = 0; i < kSize; ++i) {
      const std::uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % kSize] & 0x7FFFFFFFu);
      state_[i] = state_[(i + kShift) % kSize] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
    index_ = 0;
  }

  std::uint32_t state_[kSize];
  std::uint32_t index_ = kSize;
};

bool SystemRandomDevice(std::uint32_t& value) {
  try {
    std::random_device device;
    value = device();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

struct SeedSource {
  std::mutex lock;
  RandomDeviceFunction device = SystemRandomDevice;
  std::optional<Mt19937> generator;
};

SeedSource& seed_source() {
  static SeedSource source;
  return source;
}

}  // namespace

velkor::random_seed128_t NewRandomSeed() {
  SeedSource& source = seed_source();
  std::lock_guard<std::mutex> guard(source.lock);
  if (!source.generator) {
    std::uint32_t value = 0;
    // Throwing leaves the generator empty, so the next call asks the device again. The device runs
    // under the lock and must not call the seed functions.
    if (!source.device(value)) throw std::out_of_range("invalid random_device value");
    source.generator.emplace(value);
    source.generator->discard(100);
  }
  Mt19937& generator = *source.generator;
  const std::uint32_t d1 = generator();
  const std::uint32_t d2 = generator();
  const std::uint32_t d3 = generator();
  const std::uint32_t d4 = generator();
  // The first output becomes the last word. Zero words are redrawn only after all four draws, from
  // the fifth output on.
  velkor::random_seed128_t seed = {d4, d3, d2, d1};
  for (std::uint32_t& word : seed) {
    for (int redraw = 0; word == 0 && redraw < 4; ++redraw) word = generator();
  }
  return seed;
}

void SetRandomDeviceFunction(RandomDeviceFunction device) {
  SeedSource& source = seed_source();
  std::lock_guard<std::mutex> guard(source.lock);
  source.device = device ? device : SystemRandomDevice;
  source.generator.reset();
}

namespace velkor {

namespace {
std::uint32_t rotate_left(std::uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }
std::uint32_t rotate_right(std::uint32_t value, int bits) { return (value >> bits) | (value << (32 - bits)); }
}  // namespace

std::uint32_t derive_seed(random_seed128_t& state) noexcept {
  std::uint32_t& x = state[0];
  std::uint32_t& y = state[1];
  std::uint32_t& z = state[2];
  std::uint32_t& w = state[3];
  x = rotate_left(x - 1, 1);
  y = y + 1;
  z = z - 1;
  w = rotate_right(w + 1, 1);
  // x is 0 here when it came in as 1: {1, 5, 5, 5} gives y = 6, z = 4, w = 3, so x becomes 3 ^ 4 ^
  // 6 = 1. Later repairs read the words already repaired, so their order matters.
  if (x == 0) {
    x = w ^ z ^ y;
    if (x == 0) x = 123456789u;
  }
  if (y == 0) {
    y = z ^ w ^ x;
    if (y == 0) y = 362436069u;
  }
  if (z == 0) {
    z = w ^ y ^ x;
    if (z == 0) z = 521288629u;
  }
  if (w == 0) {
    w = z ^ y ^ x;
    if (w == 0) w = 88675123u;
  }
  return x;
}

}  // namespace velkor
