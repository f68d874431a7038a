#pragma once
// The two streak-balanced roll records that the game saves under "rdrp", so that the rolls
// after a load continue the saved sequence.
#include <array>

#include "data/sections/lazy_section.h"
#include "vlib/random/random_draws.h"

namespace velkor::data {

using streak_roll_pair_t = std::array<streak_roll_t, 2>;

struct streak_rolls_codec {
  // Both generators reseeded, both states {false, 0}.
  static void clear(streak_roll_pair_t& rolls);
  // Each record takes last, streak and generator state from consecutive elements; an element
  // of another kind keeps the field, the end of the array ends the decoding.
  static void decode(streak_roll_pair_t& rolls, const packed_node_t& root);
  static std::vector<std::uint8_t> encode(const streak_roll_pair_t& rolls);
};

using streak_rolls_section_t = lazy_section_t<streak_roll_pair_t, streak_rolls_codec>;

streak_rolls_section_t& streak_rolls_section();
// The records, decoded on first use. A roll changes them: rollers mark the section changed
// (streak_rolls_section().modify()).
streak_roll_pair_t& streak_rolls();

}  // namespace velkor::data
