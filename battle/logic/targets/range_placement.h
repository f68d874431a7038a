#pragma once
// Ranges placed on the floor for a user: the table's offsets moved to the user's corner cell,
// the cell of a unit the user holds in a hug, and the floor filters an entry asks for; and the
// reach of a unit's standard attack built on them.
#include <cstdint>
#include <optional>

#include "battle_records/range_table.h"
#include "battle/stratum/grid.h"

namespace velkor::battle {
class system_t;
}
namespace velkor::battle::unit {
class unit_t;
}
namespace velkor::info {
struct skillinf_t;
}

namespace velkor::battle::logic {

// The holding side of a hug: the unit holds a hug record and is not held itself.
bool is_hugging(const unit::unit_t& unit);
// The unit the user holds in its hug, while both references of the record live; else null.
unit::unit_t* held_hug_partner(const unit::unit_t& user);

// The lookup with the game's active companions.
const rangeinf_t* range_cells(const range_key_t& key, std::int32_t volume);
offset_list_t direction_offsets_of(std::int32_t id, std::int32_t selection, std::int32_t direction);

// Selection 0 (all cells) or 1 (line cells) of a skill's head record for a user: 0 with byte 80
// bit 2, 1 with bit 3, else 0 for the player and for key units, else 1.
std::int32_t skill_selection(const info::skillinf_t* record, const unit::unit_t& unit);
// The key of the unit's standard attack: its range id, its passive-86 entries and all-cells.
range_key_t standard_attack_key(const unit::unit_t& unit);

// The floor cells of the offsets for a user standing on `area` (no world: every cell reads as
// the default tile, a wall). `hugging` 1 adds the held
// partner's cell when `mode` is 1. Without an entry, or without its flags 0x200 and 0x800, the
// moved offsets are the result.
offset_list_t place_range(const rangeinf_t* entry, const offset_list_t& offsets, const system_t* world,
                          const unit::unit_t* user, const grid_rect_t& area, std::int32_t hugging,
                          std::int32_t mode);
// The same into `cells` (not `offsets` itself), whose room is kept.
void place_range_into(offset_list_t& cells, const rangeinf_t* entry, const offset_list_t& offsets,
                      const system_t* world, const unit::unit_t* user, const grid_rect_t& area,
                      std::int32_t hugging, std::int32_t mode);
// Inserts the held partner's corner cell into the z-then-x sorted list unless it is there.
void add_hug_partner_cell(offset_list_t& cells, const unit::unit_t& user);

offset_list_t unit_range_cells(const range_key_t& key, const unit::unit_t& unit, std::int32_t selection,
                               std::int32_t direction, std::int32_t mode);
// The unit's standard attack in one direction, and in all eight.
offset_list_t attack_reach_cells(const unit::unit_t& unit, std::int32_t direction);
offset_list_t unit_scope_cells(const unit::unit_t& unit);
// The same three into `cells`, whose room is kept: for the turn's tests of many units' reach.
void unit_range_cells_into(offset_list_t& cells, const range_key_t& key, const unit::unit_t& unit,
                           std::int32_t selection, std::int32_t direction, std::int32_t mode);
void attack_reach_cells_into(offset_list_t& cells, const unit::unit_t& unit, std::int32_t direction);
void unit_scope_cells_into(offset_list_t& cells, const unit::unit_t& unit);
// The same for a caller that holds the unit's standard attack already (`get_normal_attack`).
void unit_scope_cells_into(offset_list_t& cells, const unit::unit_t& unit, const info::skillinf_t* attack);

// The unit's standard attack as its reach and scope read it: the range entry of its key for the
// unit's width, and the selection of its record (`get_normal_attack`).
struct standard_reach_t {
  const rangeinf_t* entry;
  std::int32_t selection;
};
standard_reach_t standard_reach(const unit::unit_t& unit);
// The scope's range entry and its offsets of all eight directions, before they are placed; and
// the placing, which gives what `unit_scope_cells_into` gives.
struct scope_offsets_t {
  const rangeinf_t* entry;
  const offset_list_t* offsets;
};
scope_offsets_t unit_scope_offsets(const unit::unit_t& unit, const info::skillinf_t* attack);
scope_offsets_t scope_offsets_of(const standard_reach_t& reach);
void place_scope_into(offset_list_t& cells, const unit::unit_t& unit, const scope_offsets_t& scope);
// The standard attack's offsets in one direction into `offsets` (sorted), before they are placed;
// `place_range_into` takes them with the entry to give `attack_reach_cells_into`'s cells.
void reach_offsets_into(offset_list_t& offsets, const standard_reach_t& reach, std::int32_t direction);
// The same offsets as they come from the table, before `sort_cells`.
void unsorted_reach_offsets_into(offset_list_t& offsets, const standard_reach_t& reach,
                                 std::int32_t direction);
// The lowest and the highest coordinates of cells, which must not be empty.
struct cell_bounds_t {
  grid_point_t low;
  grid_point_t high;
};
cell_bounds_t cell_bounds(const offset_list_t& cells);
// The bounds of offsets, which must not be empty, moved to `corner`; nothing when one of them
// would move past the coordinates' range. Moved without wrapping at both ends, every offset
// moves without wrapping.
std::optional<cell_bounds_t> moved_cell_bounds(const offset_list_t& offsets, grid_point_t corner);
// The bounds of offsets placed for a user: the placed cells are some of the offsets moved to the
// user's corner, and the held partner's cell. `may_reach` is false only when no cell of the
// rectangle can be among them.
class placed_bounds_t {
 public:
  placed_bounds_t(const offset_list_t& offsets, const unit::unit_t& user);
  bool may_reach(const grid_rect_t& rect) const {
    if (anywhere_) return true;
    return some_ && rect.x0 <= high_.x && low_.x < rect.x1 && rect.z0 <= high_.z && low_.z < rect.z1;
  }

 private:
  bool anywhere_ = false;
  bool some_ = false;
  grid_point_t low_{0, 0};
  grid_point_t high_{0, 0};
};
bool offsets_may_reach(const offset_list_t& offsets, const unit::unit_t& user, const grid_rect_t& rect);

// Squared distance from a point to a cell, in floats; NaN when the cell is invalid.
float cell_distance(float_point_t from, grid_point_t cell);
// Sorts nearest first; equal distances keep their order, NaN distances go last.
void sort_by_distance(offset_list_t& cells, float_point_t from);
// Whether the cell lies in the rectangle (ends exclusive).
inline bool rect_contains(const grid_rect_t& rect, grid_point_t cell) {
  return rect.x0 <= cell.x && cell.x < rect.x1 && rect.z0 <= cell.z && cell.z < rect.z1;
}

}  // namespace velkor::battle::logic
