#pragma once
// Where a unit's floor marker stands: the cell (and its room) the placement commands give the
// actor, and the point the radar puts the marker at.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace velkor::Interface {

class actor_t;

// Stores a cell that differs from the cached one and looks its room up again; the cached room.
std::int32_t set_cell(actor_t& actor, const std::int32_t cell[2]);
// The newest live anchor of the actor (a hug's), else its display point.
D3DXVECTOR3 radar_point(actor_t& actor);

}  // namespace velkor::Interface
