#pragma once
// The dispatcher's element hits, slashes, blood splashes and target cross.
namespace efEffect {

class CEffectArmTable;

// False when an id could not be registered.
bool RegisterElementArms(CEffectArmTable& arms);

}  // namespace efEffect
