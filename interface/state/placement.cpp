/*
 * Places a figure on the floor grid by cell, by fractional grid point or by height alone. The
 * cell-changing calls first check that the target lies on the current floor and has a world point,
 * and only then write the cell and the position together, so a refused request changes neither.
 */
#include "interface/state/placement.h"

#include <cmath>
#include <optional>

#include "battle/stratum/grid.h"
#include "interface/actor/actor.h"
#include "interface/marker/marker_place.h"
#include "vlib/math/rounding.h"

namespace velkor::Interface {
namespace {

constexpr std::int32_t kUnset = static_cast<std::int32_t>(0x80000000u);

// The casts fold the lower bound into the upper one: -1 becomes 4294967295 and fails the
// comparison with the width.
bool on_floor(std::int32_t x, std::int32_t z) {
  const battle::grid_size_t grid = battle::current_grid_size();
  return static_cast<std::uint32_t>(x) < grid.width && static_cast<std::uint32_t>(z) < grid.height;
}

// The cell's world point at the height; none for a cell off the floor or a NaN coordinate.
std::optional<D3DXVECTOR3> world_point(float x, float z, float height) {
  const battle::grid_size_t grid = battle::current_grid_size();
  // The last argument differs between the axes: false for x, true for z.
  const float world_x = battle::grid_axis_to_world(x, static_cast<std::int32_t>(grid.width), false);
  const float world_z = battle::grid_axis_to_world(z, static_cast<std::int32_t>(grid.height), true);
  if (std::isnan(world_x) || std::isnan(world_z)) return std::nullopt;
  return D3DXVECTOR3(world_x, height, world_z);
}

// The cell goes first, then the figure moves. Callers have already checked both the cell and the
// point.
void put(actor_t& actor, std::int32_t x, std::int32_t z, const D3DXVECTOR3& point) {
  const std::int32_t cell[2] = {x, z};
  set_cell(actor, cell);
  actor.set_position(point);
}

void locate_cell(actor_t& actor, std::int32_t x, std::int32_t z, float height) {
  if (x == kUnset || z == kUnset || !on_floor(x, z)) return;
  if (const auto point = world_point(static_cast<float>(x), static_cast<float>(z), height)) put(actor, x, z, *point);
}

// Without this a NaN height would pass into the position, since world_point checks only x and z.
float floor_if_nan(float height) { return std::isnan(height) ? 0.0f : height; }

}  // namespace

void locate(actor_t& actor, std::int32_t x, std::int32_t z) { locate_cell(actor, x, z, actor.position().y); }

void locate_at_height(actor_t& actor, std::int32_t x, std::int32_t z, float height) {
  locate_cell(actor, x, z, floor_if_nan(height));
}

void place_at(actor_t& actor, float x, float z, float height) {
  const std::optional<D3DXVECTOR3> point = world_point(x, z, floor_if_nan(height));
  if (!point) return;
  // A point off the floor has no cell to cache.
  const float cell_x = round_half_even(x);
  const float cell_z = round_half_even(z);
  // Converting a float outside the int32 range is undefined, so the range is checked before the
  // casts. Written as a negated conjunction, it also turns away NaN. A value such as -0.4 rounds
  // to zero and passes as cell 0.
  if (!(cell_x >= 0.0f && cell_x < 2147483648.0f && cell_z >= 0.0f && cell_z < 2147483648.0f)) return;
  const auto column = static_cast<std::int32_t>(cell_x);
  const auto row = static_cast<std::int32_t>(cell_z);
  if (!on_floor(column, row)) return;
  put(actor, column, row, *point);
}

void set_height(actor_t& actor, float height) {
  if (std::isnan(height)) return;
  // Only y changes, so the cached cell stays valid and is not touched.
  const D3DXVECTOR3& at = actor.position();
  actor.set_position(D3DXVECTOR3(at.x, height, at.z));
}

}  // namespace velkor::Interface
