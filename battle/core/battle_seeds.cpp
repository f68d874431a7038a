/*
 * Mixes script integers into four seed words and derives single generators from them; the same
 * input gives the same words.
 */
#include "battle/core/battle_seeds.h"

#include <bit>
#include <utility>

namespace velkor::battle {

namespace {

std::int32_t ivalue(std::span<const std::int32_t> ivalues, std::size_t index) {
  return index < ivalues.size() ? ivalues[index] : 0;
}

void advance(seed_block_t& seeds, std::uint32_t steps) {
  Xorshift::xorshift128_t state{seeds[0], seeds[1], seeds[2], seeds[3]};
  for (std::uint32_t i = 0; i < steps; ++i) state.next();
  seeds = {state.x, state.y, state.z, state.w};
}

}  // namespace

seed_block_t seed_battle_seeds(std::span<const std::int32_t> ivalues) {
  seed_block_t seeds;
  for (std::size_t i = 0; i < 4; ++i) seeds[i] = static_cast<std::uint32_t>(ivalue(ivalues, 8 + i));
  const std::int32_t mode = ivalue(ivalues, 6);
  const std::int32_t floor_key = ivalue(ivalues, 7);
  // Gives 3 to 34 steps. A mode of 0x00050000 with key 7 gives (5 ^ 7) + 3 = 5.
  const std::uint32_t steps = ((static_cast<std::uint32_t>(mode >> 16) ^ static_cast<std::uint32_t>(floor_key)) & 31u) + 3u;
  advance(seeds, steps);
  static constexpr std::pair<int, int> kSwaps[6] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  // Key 9 gives 1 and swaps words 0 and 2. Multiples of 7 and negative keys swap nothing.
  const std::int32_t swap = floor_key % 7 - 1;
  if (swap >= 0 && swap < 6) std::swap(seeds[kSwaps[swap].first], seeds[kSwaps[swap].second]);
  advance(seeds, steps);
  // Xorshift never leaves an all-zero state.
  if (seeds == seed_block_t{0, 0, 0, 0}) seeds = {123456789u, 362436069u, 521288629u, 0u};
  return seeds;
}

void seed_xorshift64(Xorshift::xorshift_t<64>& generator, const seed_block_t& seeds, std::uint32_t k,
                     std::uint32_t discards) {
  const std::uint64_t low = Xorshift::xorshift_t<64>::kDefaultSeed & 0xFFFFFFFFull;
  // With k = 5, word 1 is rotated left by 5.
  const std::uint64_t high = std::rotl(seeds[k & 3u], static_cast<int>(k & 31u));
  generator.set_state(high << 32 | low);
  generator.discard(discards);
}

}  // namespace velkor::battle
