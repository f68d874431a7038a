#pragma once
// A family's arms as a table of ids, registered in one pass.
#include <cstdint>
#include <span>

#include "effect/dispatch/effect_arm_table.h"

namespace efEffect {

struct library_arm_t {
  int32_t id;
  effect_arm_t arm;
  arm_reads_t reads = arm_reads_t::as_given;
};

// Registers every row; false when any id is refused (each refusal is logged by the table).
bool RegisterArmList(CEffectArmTable& arms, std::span<const library_arm_t> list);

}  // namespace efEffect
