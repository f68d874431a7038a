#pragma once
// Single spark particles: a streak laid along a direction, and the spark-strip frame that is
// pushed out from a point or drawn into it along its own rotated axis.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class CBillboard;
class CPrimitive;

namespace efEffect {

// A "ball_03" streak on layer 2 that grows to the half size while it travels `distance` along
// `direction`, turning about it towards the camera. Null when it could not be registered.
CPrimitive* SpawnStreakPrimitive(const D3DXVECTOR3& position, uint32_t color, float halfWidth, float halfHeight,
                                 const D3DXVECTOR3& direction, float distance, double lifetime);

// The first frame of "spark_ball", pushed out from the position until its pivot reaches
// (0, finalPivotY). Null when it could not be registered.
CBillboard* SpawnRadialSpark(const D3DXVECTOR3& position, uint32_t color, float halfWidth, float halfHeight,
                             float rotation, float finalPivotY, double lifetime);

// The same frame mirrored, starting at pivot (0, startPivotY) and drawn in while it shrinks.
void SpawnConvergingSpark(const D3DXVECTOR3& position, uint32_t color, float halfWidth, float halfHeight,
                          float rotation, float startPivotY, double lifetime);

}  // namespace efEffect
