#pragma once
// The dispatcher's fire balls, fire shots, fire bursts and fire breaths.
namespace efEffect {

class CEffectArmTable;

// False when an id could not be registered.
bool RegisterBoltArms(CEffectArmTable& arms);

}  // namespace efEffect
