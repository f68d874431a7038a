#pragma once
// The slash series: knife slashes one after another, each a white flash, a spark burst, a
// CKnifeSkill streak and a sound, all waiting for the slash's place in the series; either at one
// point a quarter turn apart, or scattered at random round the target.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// `count` ≤ 0 makes 2 slashes, `interval` ≤ 0 (or not finite) spaces them 0.2 s.
void SpawnKnifeSlashSeries(const D3DXVECTOR3& position, int count, float scale, double interval);
// Slashes at random points 1.4 × scale round and 0.7 × scale above the point, streaks in `colour`
// at three quarters of its alpha; with `rings` a ring of sparks round each.
void SpawnKnifeSlashScatter(const D3DXVECTOR3& position, int count, float scale, bool rings, uint32_t colour,
                            double interval);
// The presets in blue: 16 slashes 0.03 s apart; 6 (0.06 s) or 16 (0.03 s) when the count or the
// interval given is 0 or less.
void SpawnKnifeSlashScatterQuick(const D3DXVECTOR3& position, float scale);
void SpawnKnifeSlashScatterSlow(const D3DXVECTOR3& position, int count, float scale, double interval);
void SpawnKnifeSlashScatterFast(const D3DXVECTOR3& position, int count, float scale, double interval);

// A slash count read from a request float: truncated in 64 bits and at most 256; 0 (the preset's
// count) for NaN and anything below 1.
int SlashCountFromRequest(float value);

class CEffectArmTable;

// Ids 66, 207, 228 to 230, 246, 378 and 389.
bool RegisterKnifeSlashSeriesArms(CEffectArmTable& arms);

}  // namespace efEffect
