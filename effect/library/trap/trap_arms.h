#pragma once
// The arms of laying and springing traps: ring columns (ids 234, 235, 236, 247, 262, 263, 377),
// the set trap (278, handed back), the web burst (279) and the swirl fountain (280).
namespace efEffect {

class CEffectArmTable;

bool RegisterTrapArms(CEffectArmTable& arms);

}  // namespace efEffect
