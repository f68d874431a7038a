#pragma once
// Whether a unit may stand on an area, step in a direction or be placed at a point, the player's
// step that slides along walls toward the pointer, and the cells of the ring order around a point.
#include <cstdint>
#include <memory_resource>
#include <span>
#include <vector>

#include "battle/core/placement/free_cell.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

// Mode 2 asks only for floor; mode 1 lets companions without a hug stand aside; mode 0 of a unit
// with side flags lets the companions still to come this turn make way; any other mode (and mode
// 0 of a unit without side flags) is blocked by every other unit but a fixed object that the unit
// passes.
bool can_occupy(const unit::unit_t& unit, std::int32_t mode, const grid_rect_t& area);
// The occupancy test on the area after the step (mode 3 with hint 3, else the player's bit); a
// diagonal step also needs floor on both corner areas beside the unit's own.
bool can_step(const unit::unit_t& unit, const grid_rect_t& area, std::int32_t dir, std::int32_t hint);
bool can_step_dir(const unit::unit_t& unit, std::int32_t dir, std::int32_t hint);
bool can_place(const unit::unit_t& unit, std::int32_t mode, grid_point_t point);
// The units other than `unit` whose area meets `near`, in the unit map's order, added to
// `nearby`: whether `unit` may stand on an area inside `near` depends on these alone, so a unit
// that weighs its eight steps walks the unit map once instead of eight times.
void collect_nearby_units(const unit::unit_t& unit, const grid_rect_t& near,
                          std::pmr::vector<const unit::unit_t*>& nearby);
// can_place asking only the nearby units; the area placed lies inside the `near` they were
// collected for.
bool can_place_among(const unit::unit_t& unit, std::int32_t mode, grid_point_t point,
                     std::span<const unit::unit_t* const> nearby);
// The player's step in `dir`, else a neighbouring direction beside a wall toward the pointer
// (`cursor_angle`, NaN for none), else -1. A unit ahead stops the step; only walls make it slide.
std::int32_t resolve_player_step(const unit::unit_t& unit, std::int32_t dir, float cursor_angle);
grid_point_t ring_cell(grid_point_t point, std::int32_t n, std::int32_t dir);
// A free cell near the point for the unit's kind, size and movement mode, without the doorway
// rule.
free_cell_t find_free_cell_for(const unit::unit_t& unit, grid_point_t point, std::int32_t dir);

}  // namespace velkor::battle::logic
