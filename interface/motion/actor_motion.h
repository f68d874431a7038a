#pragma once
// What the movement commands do to an actor besides placing it: the world point of a grid point,
// and the turn to a facing.
#include <cstdint>

#include "battle/stratum/grid.h"
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::Interface {

class actor_t;

inline constexpr float kQuarterTurn = 1.5707964f;

// The unset position (NaN, NaN, NaN): a command's start before its first frame.
D3DXVECTOR3 unset_point();
bool is_unset(const D3DXVECTOR3& point);

// The world point (x, 0, z) of a point in grid units; NaN on an unset or NaN axis.
D3DXVECTOR3 world_of(battle::float_point_t point);
D3DXVECTOR3 world_of(battle::grid_point_t cell);

// The actor faces the angle; its figure turns too unless its record fixes the pose or a hug holds
// it. A NaN angle keeps the facing.
void turn_actor(actor_t& actor, float angle);

// The angle of direction 0..7; NaN for any other.
float direction_angle(std::int32_t direction);


}  // namespace velkor::Interface
