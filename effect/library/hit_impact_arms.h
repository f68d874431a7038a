#pragma once
// The dispatcher's arms of the hit impacts and the skill-hit fountain.
namespace efEffect {

class CEffectArmTable;

// False when an id could not be registered.
bool RegisterHitImpactArms(CEffectArmTable& arms);

}  // namespace efEffect
