#pragma once
// The dispatcher's fire balls, breaths and fire shots.
namespace efEffect {

class CEffectArmTable;

// False when an id could not be registered.
bool RegisterBoltArms(CEffectArmTable& arms);

}  // namespace efEffect
