#pragma once
// The dispatcher's arms of the ice effects and the black hole.

namespace efEffect {

class CEffectArmTable;

// Ids 49, 99 to 101, 107, 128, 145 to 147, 149, 190, 336 to 338, 488, 535 to 537, 565, 667 to
// 669, 678, 681, 682, 686, 688, 697 and 698.
bool RegisterIceArms(CEffectArmTable& arms);

}  // namespace efEffect
