#pragma once
// Columns of ten flat rings that build up to a fixed height within half a second, with thin
// streaks climbing around them: the light of laying a trap.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// Ten flat rings of `halfSize` from `position` up to 0.9 × `height`, each turning 0.4 radians over
// its 1.4 s, ring i starting 0.06 i s late.
void SpawnRingStack(const D3DXVECTOR3& position, const char* texture, float halfSize, float height);
// A thin upright "ball_02" streak from within `radius` of the point, a fifth of `rise` up,
// climbing another 0.8 to 1.6 × `rise`.
void SpawnRisingStreak(const D3DXVECTOR3& position, float radius, float rise, float halfWidth, double delay);

// One column 9.0 high, twenty streaks; "ef805", "ef071", "ef108".
void SpawnRingColumn(const D3DXVECTOR3& position, float scale);
// Five thin columns on a circle round a broad one, thirty streaks; the sounds and "ef107".
void SpawnRingColumnCluster(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
