#pragma once
// Which units an effect record reaches: its target mask against a unit's two side-flag bytes;
// and the level those bytes give a unit.
#include <cstdint>

namespace velkor::battle::logic {

// flags[0] is byte A (player, companion, first mutation kind), flags[1] byte B (marked, boss,
// second mutation kind).
bool flag_mask_accepts(std::uint8_t mask, const std::uint8_t flags[2]);
// The level of a unit's second (enemy-side) byte: 2 with its bit 1, else 1 when it is not 0,
// else 0.
std::int32_t flag_level(const std::uint8_t flags[2]);

}  // namespace velkor::battle::logic
