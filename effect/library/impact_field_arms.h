#pragma once
// The arms of the fatal hits, crush fields, the crush storm, thunder fields, energy bursts and
// blue slash flurries.

namespace efEffect {

class CEffectArmTable;

// Ids 51 to 56, 87, 88, 330, 380, 381, 387, 394, 410 to 413, 456, 457, 492, 545, 566, 602, 632
// and 721.
bool RegisterImpactFieldArms(CEffectArmTable& arms);

}  // namespace efEffect
