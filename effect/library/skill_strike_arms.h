#pragma once
// The dispatcher's arms of the sword and knife techniques and the stone thrust.
namespace efEffect {

class CEffectArmTable;

// Ids 62, 192 and 206.
bool RegisterSkillStrikeArms(CEffectArmTable& arms);

}  // namespace efEffect
