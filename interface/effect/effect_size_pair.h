#pragma once
// The effect size pair of a unit: from its actor or residuum when it has one on
// screen, else from the battle's unit and its figure record; false when the
// view knows neither, so that the defaults apply.
#include <cstdint>

#include "interface/effect/singly_placement.h"

namespace velkor::Interface {

class implement_t;

bool effect_size_pair(implement_t& view, std::int32_t unit, rs_volume_t& volume);

}  // namespace velkor::Interface
