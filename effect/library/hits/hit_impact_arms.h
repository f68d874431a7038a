#pragma once
// The dispatcher's arms of the hit impacts, the skill-hit fountain and flash, and the machine gun.
namespace efEffect {

class CEffectArmTable;

// False when an id could not be registered.
bool RegisterHitImpactArms(CEffectArmTable& arms);

}  // namespace efEffect
