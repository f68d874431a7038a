#pragma once
// Impact bursts of strong blows: the energy burst of rings, a concentrating
// glow, sparks and light streaks; its grand form with spark rings; the blue
// slash flurry; the crushing strike on a 3 x 3 grid of ground breaks.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// `strong` doubles the rings, sparks and streaks; `upright` makes the streaks
// shoot up instead of sideways. The sparks' sizes do not follow the scale, only
// their distances.
void PlayEnergyBurst(const D3DXVECTOR3& position, bool strong, float scale, bool upright);
// A wider flash and two spark rings before a strong energy burst.
void PlayGrandEnergyBurst(const D3DXVECTOR3& position, float scale, bool upright);
// The grand burst with four inverted rings and eight staggered spark ring
// pairs, shooting up.
void PlayInvertedEnergyBurst(const D3DXVECTOR3& position, float scale);

// Rings, two concentrations and sixteen "hit2" sparks in the x-y plane, all
// after `delay`.
void SpawnBlueSlashBurst(const D3DXVECTOR3& position, float scale, double delay);
// Eight blue slash bursts 0.1 s apart; `hard` adds a second sound.
void PlayBlueSlashFlurry(const D3DXVECTOR3& position, bool hard, float scale);

// A slash, then 0.2 s later a 3 x 3 grid of dust puffs under a rotating hit.
void PlayCrushStrike(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
