#pragma once
// The arms of the short launches: the light-grey smokes (ids 2 and 3), the music note (616),
// the tube burst (713) and the shikigami (718).
namespace efEffect {

class CEffectArmTable;

bool RegisterLightLaunchArms(CEffectArmTable& arms);

}  // namespace efEffect
