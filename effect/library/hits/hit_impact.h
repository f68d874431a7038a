#pragma once
// The impacts with which many attacks end: streaks through the hit point along the hit
// direction, shock rings, flashes, a spark burst, optional ground rings and sounds, and one
// element-specific extra each.
#include <cfloat>
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// The angle and facing meaning "no direction": compared, never computed with.
inline constexpr float kNoHitAngle = FLT_MAX;

// The hit direction of an angle in degrees on the screen, clockwise from straight up, mirrored
// for a negative facing.
struct hit_direction_t {
  float radians;
  D3DXVECTOR3 screen;  // unit direction in the world as the camera sees it
};
hit_direction_t HitDirection(float angleDegrees, float facing);

// `colourSet` 3 is green, any other value yellow. `crackle` only switches the crackle on.
void SpawnHitImpact(const D3DXVECTOR3& position, bool heavySound, float scale, float angle, float facing,
                    float spread, float crackle, bool rings, int colourSet, double delay);
// Always directional; `swirl` > 0 is the length of a fire swirl.
void SpawnFireHitImpact(const D3DXVECTOR3& position, bool heavySound, float scale, float angle, float facing,
                        float spread, float swirl, bool rings, bool blue);
// Always directional; `shards` only switches the shards on.
void SpawnIceHitImpact(const D3DXVECTOR3& position, bool heavySound, float scale, float angle, float facing,
                       float spread, float shards, bool rings);

void SpawnFireHitLight(const D3DXVECTOR3& position, float scale, float angle, float facing);
void SpawnFireHitMedium(const D3DXVECTOR3& position, float scale, float angle, float facing);
void SpawnFireHitHeavy(const D3DXVECTOR3& position, float scale, float angle, float facing);

// The strongest generic impact with glow bursts, circle flashes and sparks around it.
void SpawnHitImpactBurst(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
