#pragma once
// The dispatcher's arms of the sword and knife techniques, the rising light burst and the stone
// thrust.
namespace efEffect {

class CEffectArmTable;

// Ids 62, 188, 192, 197, 198, 202, 206, 253 to 255 and 258.
bool RegisterSkillStrikeArms(CEffectArmTable& arms);

}  // namespace efEffect
