#pragma once
// Particle recipes the upper, thrust, rotating and slam hits share: the flat or standing wind
// streak, the shower of sparks bursting from a disc under gravity, one thin streak of a fan, and
// one sparkle flying into a ball.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class CBillboard;
class CPrimitive;

namespace efEffect {

// A depth-tested "wind_00" quad growing from h0 to h1 by EaseSquare; standing across `facing`
// when one is given, else lying flat turned about the vertical. Null when not registered.
CPrimitive* SpawnWindStreak(const D3DXVECTOR3& position, float startHalfSize, float endHalfSize, float rotation,
                            uint32_t colour, const D3DXVECTOR3* facing, double lifetime);

// 24 "ball_02" sparks out of a disc of `radius`, thrown up (`upSign` +1) or down and drifting
// sideways by `drift`, falling by 15 spark units per second squared.
void SpawnSparkShower(const D3DXVECTOR3& position, float radius, float sparkUnit, uint32_t rgb, float upSign,
                      float drift);

// One thin streak sliding outwards along its rotated axis; its alpha drawn 160 to 239.
CBillboard* SpawnStreakFan(const D3DXVECTOR3& position, uint32_t rgb, double lifetime, float halfLength,
                           float rotation);

// A "ball_02" sparkle flying from halfway to 0.9 of `distance` along `direction`, growing to
// `halfSize`.
CBillboard* SpawnSparkleBall(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float distance,
                             float halfSize, uint32_t colour, double lifetime);

// The random direction of these recipes: two angles below a full turn, the pitch drawn first.
D3DXVECTOR3 DrawHitDirection();

}  // namespace efEffect
