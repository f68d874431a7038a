#pragma once
// Fans of thin spark streaks flying out from a point, each a primitive lying along its flight
// and turned to the camera, staggered by up to 5 % of the lifetime after the delay.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// `count` "hit2" sparks in the horizontal plane; none (and no draw) for a count of 0 or less.
void SpawnHitSparks(const D3DXVECTOR3& position, uint32_t color, float scale, int count, float widthFactor,
                    double lifetime, double delay);

// The same in the x-y plane, a ring around the point as the camera sees it.
void SpawnHitSparksAround(const D3DXVECTOR3& position, uint32_t color, float scale, int count, float widthFactor,
                          double lifetime, double delay);

// Twelve "hit2" sparks in every direction.
void SpawnHitSparkBurst(const D3DXVECTOR3& position, uint32_t color, float widthFactor, float lengthScale,
                        double lifetime, double delay);

// `count` narrower, longer "ball_03" sparks in every direction.
void SpawnGlowSparkBurst(const D3DXVECTOR3& position, uint32_t color, float widthFactor, float lengthScale,
                         int count, double lifetime, double delay);

}  // namespace efEffect
