#pragma once
// A unit's four statistics at a level: the base values grown by its growth record, and the
// scaling that some callers apply on top.
#include <cstdint>

#include "data/passives/status_passives.h"

namespace velkor::info {
struct growinf_t;
struct unitinf_t;
}  // namespace velkor::info

namespace velkor::data {

using status_values_t = status_vector_t;

// S(L) = b below level 2, else S(L - 1) + b x rate + increment x L. Levels above 32767 count as
// 32767, so a damaged save cannot stall the game.
status_values_t status_at_level(const status_values_t& base, const info::growinf_t& grow, int32_t level);

// Without shifted nor scaled, S(level) (or base without a growth record). Otherwise the level
// is shifted by configuration 118 (by shifted, or by scaled without unshift_scale) and the first
// value scaled by 1 + configuration 120 x level / 100.
status_values_t scaled_status(int32_t level, bool shifted, bool scaled, bool unshift_scale,
                              const status_values_t& base, const info::growinf_t* grow);
status_values_t base_status_at_level(const info::unitinf_t& unit, int32_t level, bool shifted, bool scaled,
                                     bool unshift_scale);

}  // namespace velkor::data
