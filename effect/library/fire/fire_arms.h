#pragma once
// The dispatcher's fires, molotovs and moving fires.
namespace efEffect {

class CEffectArmTable;

// False when an id could not be registered.
bool RegisterFireArms(CEffectArmTable& arms);

}  // namespace efEffect
