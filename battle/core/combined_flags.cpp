/*
 * Builds the battle's condition mask by merging four fixed words and the added entries into
 * values[0]; code that changes any of them must call update, as nothing recomputes the mask on
 * reading.
 */
#include "battle/core/combined_flags.h"

#include "data/sections/game_variables.h"

namespace velkor::battle {

combined_flags_t::combined_flags_t(const info::difficultyinf_t* difficulty)
    : values(std::make_unique<std::array<std::uint32_t, 5>>()) {
  data::set_ivalue(25, general_int != 0 ? 1 : 0);
  if (difficulty != nullptr && (difficulty->flags & 0x01) != 0) {
    (*values)[1] = 0x7F;
    update();
  }
}

void combined_flags_t::update() {
  std::uint32_t mask = (*values)[1] | (*values)[2] | (*values)[3] | (*values)[4];
  for (const added_t& entry : added) mask |= entry.flags;
  (*values)[0] = mask;
}

}  // namespace velkor::battle
