#pragma once
// The extras of the impacts, also reached on their own through effect ids: lightning crackle,
// a fire swirl in the plane of the screen, ice shards, and the single flying spark ball.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

// 30 "thunder_04" runs out from the point, starting up to 0.3 s after max(0, delay - lead).
void SpawnHitCrackle(const D3DXVECTOR3& position, float size, double delay, double lead);
// 160 fire puffs in four arms winding half a turn out to `length` over 0.5 s; `angle` in
// radians is the hit direction that decides the turn.
void SpawnFireSwirl(const D3DXVECTOR3& position, uint32_t colour, float size, float angle, float length,
                    double delay);
// 12 "ice_01" shards flying out in the x-y plane.
void SpawnIceShards(const D3DXVECTOR3& position, float size, double delay);
// A "ball_03" or "ball_05" spark flying `distance` (0.8 to 1.2 times) in a random direction;
// only the colour's RGB is used. Null when it could not be registered.
CBillboard* SpawnBallSpark(const D3DXVECTOR3& position, uint32_t colour, double lifetime, float distance,
                           float halfSize, bool depthTest);

}  // namespace efEffect
