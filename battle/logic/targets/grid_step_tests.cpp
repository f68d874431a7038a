/*
 * Decides where a unit may stand by asking two things of an area: whether it is all floor, and
 * whether a unit already on it blocks under the given mode. Steps and placements both reduce to
 * that test, occupiable, which takes its units either from the whole unit map or from a list
 * collected beforehand. The player's step tries the wanted direction first and, if only the floor
 * refused it, looks for a neighbouring direction to slide into. Directions run from 0 to 7 in
 * eighths of a turn, the odd ones diagonal, and -1 means no step.
 */
#include "battle/logic/targets/grid_step_tests.h"

#include <cmath>

#include "battle/core/system.h"
#include "battle/logic/targets/unit_area_search.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/stratum/floor_structure.h"

namespace velkor::battle::logic {
namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
// One degree: the pointer this close to the step's direction makes no slide.
constexpr float kStraightAhead = 0.0174533f;

system_t* world_of(const unit::unit_t& unit) { return unit.owner != nullptr ? unit.owner : current_system(); }

// Masking wraps both ways: 8 becomes 0 and -1 becomes 7.
std::int32_t wrap_dir(std::int32_t dir) { return dir & 7; }

grid_rect_t moved(const grid_rect_t& area, std::int32_t dir) {
  const grid_point_t& step = dir_step(static_cast<std::uint32_t>(dir));
  return {unit::wrapping_add(area.x0, step.x), unit::wrapping_add(area.z0, step.z),
          unit::wrapping_add(area.x1, step.x), unit::wrapping_add(area.z1, step.z)};
}

bool is_floor(const unit::unit_t& unit, const grid_rect_t& area) {
  const system_t* world = world_of(unit);
  return world != nullptr && world->rect_is_floor(area);
}

bool is_fixed_object(const unit::unit_t& unit) { return (unit::info_byte(unit.info, 70) & 0x02) != 0; }
bool passes_fixed_objects(const unit::unit_t& unit) { return (unit::info_byte(unit.info, 73) & 0x80) != 0; }

template <class Blocks>
bool any_other_blocks(const unit::unit_t& unit, const grid_rect_t& area, const Blocks& blocks) {
  for (const unit_entry_t* entry : world_of(unit)->unit_walk()) {
    const unit::unit_t* other = entry->second.get();
    if (other != nullptr && other != &unit && rect_intersects(other->area, area) && blocks(*other))
      return true;
  }
  return false;
}

// The corridor openness of the cell at the area's corner.
bool is_open_cell(const unit::unit_t& unit, const grid_rect_t& area) {
  const system_t* world = world_of(unit);
  const stratum::floor_structure_t* floor =
      world != nullptr && world->stratum ? world->stratum->structure.get() : nullptr;
  return floor != nullptr && floor->is_corridor_cell(floor->floor_cell_at({area.x0, area.z0}));
}

// Picks the side of `dir` on which the pointer lies and turns k eighths that way, so an orthogonal
// step (k 2) slides at a right angle and a diagonal one (k 1) along one of its two axes.
std::int32_t slide_toward(const unit::unit_t& unit, std::int32_t dir, float cursor_angle, std::int32_t k) {
  if (std::isnan(cursor_angle)) return -1;
  // The difference is brought into half a turn either way so that its sign names the nearer side.
  // With dir 7 (5.498) and the pointer at 0.1 it is -5.398, which becomes 0.885; that is positive,
  // so k 1 gives direction 0.
  float delta = std::fmod(cursor_angle - static_cast<float>(dir) * (kTwoPi / 8.0f), kTwoPi);
  if (delta > kPi)
    delta -= kTwoPi;
  else if (delta <= -kPi)
    delta += kTwoPi;
  if (std::fabs(delta) <= kStraightAhead) return -1;
  const std::int32_t d = wrap_dir(delta >= 0.0f ? dir + k : dir - k);
  return can_occupy(unit, 1, moved(unit.area, d)) ? d : -1;
}

std::int32_t step_if_possible(const unit::unit_t& unit, std::int32_t dir) {
  return can_step_dir(unit, dir, 0) ? dir : -1;
}

std::int32_t slide_from_diagonal(const unit::unit_t& unit, std::int32_t dir, float cursor_angle) {
  const std::int32_t plus = wrap_dir(dir + 1);
  const std::int32_t minus = wrap_dir(dir - 1);
  const grid_rect_t plus_area = moved(unit.area, plus);
  const grid_rect_t minus_area = moved(unit.area, minus);
  const bool a = can_occupy(unit, 1, plus_area);
  const bool b = can_occupy(unit, 1, minus_area);
  if (a && b) {
    const std::int32_t slid = slide_toward(unit, dir, cursor_angle, 1);
    if (slid != -1) return slid;
    // The pointer gave no side, so the corridor decides, but only for a unit of one cell, since
    // is_open_cell looks at the corner cell alone.
    if (unit.area.x1 - unit.area.x0 != 1 || unit.area.z1 - unit.area.z0 != 1) return -1;
    const bool open_plus = is_open_cell(unit, plus_area);
    const bool open_minus = is_open_cell(unit, minus_area);
    const bool open_self = is_open_cell(unit, unit.area);
    if (open_plus == open_minus) return -1;
    // The sides differ here, so exactly one of them differs from the unit's own cell, and that
    // side is taken. A unit in a corridor with corridor on one side and none on the other
    // therefore turns out of the corridor.
    if (open_self != open_plus && can_step_dir(unit, plus, 0)) return plus;
    if (open_self != open_minus && can_step_dir(unit, minus, 0)) return minus;
    return -1;
  }
  if (a) return step_if_possible(unit, plus);
  if (b) return step_if_possible(unit, minus);
  return -1;
}

// The occupancy test over a set of units: `any_unit(test)` tells whether one of them passes the
// test, asking them in the unit map's order.
template <class AnyUnit>
bool occupiable(const unit::unit_t& unit, std::int32_t mode, const grid_rect_t& area,
                const AnyUnit& any_unit) {
  // Floor comes first because it also refuses a unit without a world, before the unit walk in
  // can_occupy would dereference it.
  if (!is_floor(unit, area)) return false;
  if (mode == 2) return true;
  const auto other_blocks = [&unit, &area, &any_unit](const auto& blocks) {
    return any_unit([&](const unit::unit_t& other) {
      return &other != &unit && rect_intersects(other.area, area) && blocks(other);
    });
  };
  if (mode == 1) {
    return !other_blocks(
        [](const unit::unit_t& other) { return (other.type & 0x02) == 0 || hug_linked(other); });
  }
  // This rule depends on both units and the area, so blocks_placement gets the whole case, without
  // the overlap test that other_blocks applies first.
  if (mode == 0 && unit.type != 0)
    return !any_unit([&](const unit::unit_t& other) { return blocks_placement(unit, other, area); });
  const bool passes = passes_fixed_objects(unit);
  return !other_blocks([passes](const unit::unit_t& other) { return !(passes && is_fixed_object(other)); });
}

// The point becomes the low corner and the size is kept; the high edges lie one past the last
// cell. A unit two cells wide and deep placed at (5, 7) covers {5, 7, 7, 9}.
grid_rect_t placed_area(const unit::unit_t& unit, grid_point_t point) {
  const std::int32_t width = unit.area.x1 - unit.area.x0;
  const std::int32_t depth = unit.area.z1 - unit.area.z0;
  return {point.x, point.z, unit::wrapping_add(point.x, width), unit::wrapping_add(point.z, depth)};
}

}  // namespace

bool can_occupy(const unit::unit_t& unit, std::int32_t mode, const grid_rect_t& area) {
  return occupiable(unit, mode, area, [&unit](const auto& test) {
    for (const unit_entry_t* entry : world_of(unit)->unit_walk())
      if (entry->second && test(*entry->second)) return true;
    return false;
  });
}

bool can_step(const unit::unit_t& unit, const grid_rect_t& area, std::int32_t dir, std::int32_t hint) {
  const std::int32_t mode = hint == 3 ? 3 : (unit.type & 0x01);
  if (!can_occupy(unit, mode, area)) return false;
  if ((dir & 1) == 0) return true;
  // The corners are taken from the unit's present area, not from `area`, and asked for floor only:
  // a wall beside the diagonal stops the step, while a unit standing there does not.
  return is_floor(unit, moved(unit.area, wrap_dir(dir - 1))) &&
         is_floor(unit, moved(unit.area, wrap_dir(dir + 1)));
}

bool can_step_dir(const unit::unit_t& unit, std::int32_t dir, std::int32_t hint) {
  return can_step(unit, moved(unit.area, dir), dir, hint);
}

bool can_place(const unit::unit_t& unit, std::int32_t mode, grid_point_t point) {
  return can_occupy(unit, mode, placed_area(unit, point));
}

void collect_nearby_units(const unit::unit_t& unit, const grid_rect_t& near,
                          std::pmr::vector<const unit::unit_t*>& nearby) {
  const system_t* world = world_of(unit);
  if (world == nullptr) return;
  // Matches are appended without clearing the list. `near` must cover each area to be weighed
  // later: for a one-cell unit at (5, 5) its eight steps need {4, 4, 7, 7}. The pointers are
  // borrowed, so the list must be used before units move or leave.
  for (const unit_entry_t* entry : world->unit_walk()) {
    const unit::unit_t* other = entry->second.get();
    if (other != nullptr && other != &unit && rect_intersects(other->area, near)) nearby.push_back(other);
  }
}

bool can_place_among(const unit::unit_t& unit, std::int32_t mode, grid_point_t point,
                     std::span<const unit::unit_t* const> nearby) {
  return occupiable(unit, mode, placed_area(unit, point), [nearby](const auto& test) {
    for (const unit::unit_t* other : nearby)
      if (test(*other)) return true;
    return false;
  });
}

std::int32_t resolve_player_step(const unit::unit_t& unit, std::int32_t dir, float cursor_angle) {
  if (dir < 0 || dir > 7) return -1;
  if (can_step_dir(unit, dir, 1)) return dir;
  const grid_rect_t ahead = moved(unit.area, dir);
  // This must come before the slide, or the player would slip past a unit in the way instead of
  // stopping. Units with type bit 0x02 are let through here, so a hugging companion ahead can
  // still lead to a slide.
  if (any_other_blocks(unit, ahead, [](const unit::unit_t& other) { return (other.type & 0x02) == 0; }))
    return -1;
  if ((dir & 1) == 0) return slide_toward(unit, dir, cursor_angle, 2);
  return slide_from_diagonal(unit, dir, cursor_angle);
}

grid_point_t ring_cell(grid_point_t point, std::int32_t n, std::int32_t dir) {
  const grid_point_t offset = ring_offset(n, dir);
  // The invalid marker is returned unshifted; adding the point would turn it into a coordinate
  // that callers could no longer recognise.
  if (offset.x == kInvalidCoordinate) return offset;
  return {unit::wrapping_add(point.x, offset.x), unit::wrapping_add(point.z, offset.z)};
}

free_cell_t find_free_cell_for(const unit::unit_t& unit, grid_point_t point, std::int32_t dir) {
  placement_query_t query;
  query.doorway_rule = 0;
  query.move_mode = unit.info != nullptr ? unit.info->kind : 0;
  query.size = unit.size;
  query.kind_id = unit.info != nullptr ? unit.info->id : 0;
  query.system = world_of(unit);
  return find_free_grid_near(point, dir, query, 0);
}

}  // namespace velkor::battle::logic
