#include "battle/core/battle_seeds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using velkor::battle::seed_battle_seeds;
using velkor::battle::seed_block_t;
using velkor::battle::seed_xorshift64;
using generator_t = velkor::Xorshift::xorshift_t<64>;

std::vector<std::int32_t> Ints(std::int32_t mode, std::int32_t floor_key) {
  std::vector<std::int32_t> ints(12, 0);
  ints[6] = mode;
  ints[7] = floor_key;
  ints[8] = 0x12345678;
  ints[9] = static_cast<std::int32_t>(0x9ABCDEF0u);
  ints[10] = 0x0F1E2D3C;
  ints[11] = 0x4B5A6978;
  return ints;
}

TEST(BattleSeedsTest, ScriptIntsGiveTheSeedBlockAndEveryGeneratorState) {
  // 15 steps ((5 XOR 9) AND 31) + 3, words 0 and 2 swapped (9 mod 7 = 2), 15 steps more.
  const seed_block_t seeds = seed_battle_seeds(Ints(0x00050000, 9));
  EXPECT_EQ(seeds, (seed_block_t{0xa4235b26u, 0x12360bc8u, 0xcf1b3b35u, 0xc112b8f4u}));

  struct Case {
    const char* name;
    std::uint32_t k;
    std::uint32_t discards;
    std::uint64_t state;
  };
  const Case cases[] = {
      {"rlocate", 0, 3, 0xdc72082a5423c2d0ull},  {"rtrap", 30, 13, 0x8c463e2f0838badcull},
      {"reloc", 16, 11, 0xeb1d92d3dbba8f8aull},  {"ritem", 2, 5, 0x122de5033fb59f99ull},
      {"racqs 1", 16, 7, 0xa440714b48b3d61aull}, {"racqs 2", 16, 11, 0xeb1d92d3dbba8f8aull},
      {"racqs 3", 16, 13, 0x5ae4e6b4b80d17e5ull}, {"racqs 4", 16, 17, 0xe16328e6f31a48f4ull},
      {"rbomb", 22, 17, 0x160fb13a3f2d1bfbull},  {"renemy", 1, 0, 0x246c1790cbbf7a44ull},
  };
  for (const Case& c : cases) {
    generator_t generator;
    seed_xorshift64(generator, seeds, c.k, c.discards);
    EXPECT_EQ(generator.state(), c.state) << c.name;
  }
}

TEST(BattleSeedsTest, TheSwapFollowsTheFloorKeyAndSkipsForMultiplesOfSeven) {
  // Keys 7 and 39 advance the same number of steps (7 AND 31 = 39 AND 31); 39 mod 7 = 4 swaps
  // words 0 and 3 between the advances, so the two blocks differ.
  EXPECT_NE(seed_battle_seeds(Ints(0, 7)), seed_battle_seeds(Ints(0, 39)));
  // A negative key's remainder is taken toward zero: -8 mod 7 = -1, r = -2, no swap; the same
  // steps as key 24 (both AND 31 = 24), whose r = 2 swaps words 0 and 3.
  EXPECT_NE(seed_battle_seeds(Ints(0, -8)), seed_battle_seeds(Ints(0, 24)));
}

TEST(BattleSeedsTest, AllZeroWordsBecomeTheDefaultBlock) {
  const seed_block_t expected{123456789u, 362436069u, 521288629u, 0u};
  EXPECT_EQ(seed_battle_seeds(std::vector<std::int32_t>(12, 0)), expected);
  EXPECT_EQ(seed_battle_seeds(std::vector<std::int32_t>(5, 1)), expected) << "missing ints count as 0";
  EXPECT_EQ(seed_battle_seeds({}), expected);
}

}  // namespace
