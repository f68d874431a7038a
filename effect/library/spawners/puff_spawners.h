#pragma once
// Short-lived particles with a fixed recipe of texture, random spread and motion: the rising
// puff, the drifting smoke puff, the spinning wind swirl and the glints that fly to a target.
// Each returns the registered particle, or null when nothing was spawned; lifetimes must be
// positive (the ballistic tracks divide by them).
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class CBBAfter;
class CBillboard;
class CPrimitive;

namespace efEffect {

// |sin(10 pi t)|: ten pulses over the track.
float EaseAbsSinFive(double t);
// sqrt(4t) until a quarter, then 1.
float EaseRiseQuarter(double t);

// A "ball_02" puff that rises and drifts outwards, growing and turning from one colour to the other.
CBillboard* SpawnBallBillboard(const D3DXVECTOR3& position, float halfSize, uint32_t startColour,
                               uint32_t endColour, int layer, double lifetime);
// A "smoke" puff on layer 5; `extraVelocity` (may be null) adds the source's own speed.
CBillboard* SpawnSmokeBillboard(const D3DXVECTOR3& position, uint32_t colour, float halfSize,
                                const D3DXVECTOR3* extraVelocity, double lifetime);
// A flat "wind_00" swirl spinning either way at random.
CPrimitive* SpawnWindParticle(const D3DXVECTOR3& position, uint32_t colour, double lifetime, float halfSize,
                              float endHalfSize, int layer);
// A flickering "ball_02" glint flying to the target, reaching the colour's alpha at its end.
CBillboard* SpawnBallSparkle(const D3DXVECTOR3& start, float halfSize, const D3DXVECTOR3& target, uint32_t colour,
                             double lifetime);
// A pulsing "cross_00" glint with after-images, drawn over the scene.
CBBAfter* SpawnCrossStreak(const D3DXVECTOR3& start, float halfSize, const D3DXVECTOR3& target, uint32_t colour,
                           double lifetime);

}  // namespace efEffect
