#pragma once
// Which units an effect record reaches: its target mask against a unit's two side-flag bytes.
#include <cstdint>

namespace velkor::battle::logic {

// flags[0] is byte A (player, companion, first mutation kind), flags[1] byte B (marked, boss,
// second mutation kind).
bool flag_mask_accepts(std::uint8_t mask, const std::uint8_t flags[2]);

}  // namespace velkor::battle::logic
