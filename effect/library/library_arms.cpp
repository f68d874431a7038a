#include "effect/library/library_arms.h"

#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/aura_rings.h"
#include "effect/library/billboard_spawners.h"

namespace efEffect {

bool RegisterEffectLibraryArms(CEffectArmTable& arms) {
  bool registered = true;
  registered = RegisterBillboardSpawnerArms(arms) && registered;
  registered = RegisterAuraRingArms(arms) && registered;
  return registered;
}

}  // namespace efEffect
