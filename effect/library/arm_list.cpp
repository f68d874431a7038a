/*
 * Feeds rows of ids and arms to the arm table and folds the results into one flag.
 */
#include "effect/library/arm_list.h"

namespace efEffect {

bool RegisterArmList(CEffectArmTable& arms, std::span<const library_arm_t> list) {
  bool registered = true;
  // Register stands left of the &&, so one refusal does not keep later rows from registering.
  for (const library_arm_t& entry : list) registered = arms.Register(entry.id, entry.arm, entry.reads) && registered;
  return registered;
}

}  // namespace efEffect
