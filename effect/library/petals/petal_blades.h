#pragma once
// Blade skills with petals and maple leaves: rings of petal strikes, maple bursts and strikes,
// scattered glowing balls and slash streaks sweeping through a point.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// 24 strikes round a ring above `position`, 0.03 s apart, in four colour sets.
void PlayPetalBladeRing(const D3DXVECTOR3& position);
// Four showers of maple leaves, white and red on layers 3 and 5.
void SpawnMapleBurst(const D3DXVECTOR3& point, float size, double delay);
// A strike flash, a circle flash and a maple burst.
void PlayMapleStrike(const D3DXVECTOR3& point, float size);
// Ten glowing balls on a circle of `radius`.
void PlayBallScatter(const D3DXVECTOR3& position, float radius, float size);
// A streak sweeping through `point` at `angle` degrees (mirrored when `mirror` < 0), then its
// flashes and sparks.
void PlaySlashStreak(const D3DXVECTOR3& point, float size, float angle, float mirror, float length, double delay);

// Ids 589, 592, 594, 596 and 597.
bool RegisterPetalBladeArms(CEffectArmTable& arms);

}  // namespace efEffect
