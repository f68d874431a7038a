#include "effect/library/library_arms.h"

#include "effect/dispatch/effect_arm_table.h"

namespace efEffect {

bool RegisterEffectLibraryArms(CEffectArmTable& arms) {
  bool registered = true;
  static_cast<void>(arms);
  return registered;
}

}  // namespace efEffect
