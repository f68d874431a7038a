#pragma once
// The arms of the tornadoes, the wind sonic, the stone bursts, the special fire, the crush and
// the critical hit.

namespace efEffect {

class CEffectArmTable;

bool RegisterWindStoneArms(CEffectArmTable& arms);

}  // namespace efEffect
