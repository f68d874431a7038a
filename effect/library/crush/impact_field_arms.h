#pragma once
// The arms of the fatal hits, crush fields, the crush storm, ice crystal and thunder fields,
// energy bursts, blue slash flurries and the lime bomb.

namespace efEffect {

class CEffectArmTable;

// Ids 36, 48, 50 to 56, 87, 88, 211, 330, 380, 381, 387, 394, 410 to 414, 456, 457, 492, 545, 566, 602, 632
// and 721.
bool RegisterImpactFieldArms(CEffectArmTable& arms);

}  // namespace efEffect
