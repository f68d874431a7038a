#pragma once
// The dispatcher's arms of the upper hits and the slash hits.
namespace efEffect {

class CEffectArmTable;

// False when an id could not be registered.
bool RegisterUpperHitArms(CEffectArmTable& arms);

}  // namespace efEffect
