#pragma once
// The dispatcher's drain streams, rising sparkles and upper pillars.
namespace efEffect {

class CEffectArmTable;

// False when an id could not be registered.
bool RegisterDrainUpperArms(CEffectArmTable& arms);

}  // namespace efEffect
