#pragma once
// The battle seed block and the seeding of the battle's generators from it, so that a battle
// made from the same script integers repeats its random sequences.
#include <array>
#include <cstdint>
#include <span>

#include "vlib/random/xorshift.h"

namespace velkor::battle {

using seed_block_t = std::array<std::uint32_t, 4>;

// From the script integers (missing entries count as 0): words 8 to 11, advanced, one pair
// swapped by int 7, advanced again; all zero becomes the xorshift128 default words.
seed_block_t seed_battle_seeds(std::span<const std::int32_t> ivalues);

// Marsaglia's default state with its high word replaced by seeds[k & 3] rotated left by
// (k & 31), then `discards` values drawn.
void seed_xorshift64(Xorshift::xorshift_t<64>& generator, const seed_block_t& seeds, std::uint32_t k,
                     std::uint32_t discards);

}  // namespace velkor::battle
