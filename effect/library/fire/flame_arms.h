#pragma once
// The dispatcher's ground flames.
namespace efEffect {

class CEffectArmTable;

// False when an id could not be registered.
bool RegisterFlameArms(CEffectArmTable& arms);

}  // namespace efEffect
