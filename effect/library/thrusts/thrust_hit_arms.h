#pragma once
// The dispatcher's arms of the thrust hits.
namespace efEffect {

class CEffectArmTable;

// False when an id could not be registered.
bool RegisterThrustHitArms(CEffectArmTable& arms);

}  // namespace efEffect
