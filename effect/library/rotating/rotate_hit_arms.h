#pragma once
// The dispatcher's arms of the rotating hits, cone blasts and impacts.
namespace efEffect {

class CEffectArmTable;

// False when an id could not be registered.
bool RegisterRotateHitArms(CEffectArmTable& arms);

}  // namespace efEffect
