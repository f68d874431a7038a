/*
 * Turns script requests into units, floor objects and carried items in the current battle. The
 * placing functions shift the script's coordinates to grid coordinates, let the system settle the
 * cell and direction, check a cell the script named itself, and only then create something. Giving
 * an item to an enemy skips the cells and ends the selection instead. Failures are reported by a 0
 * or false result.
 */
#include "battle/core/placement/script_placements.h"

#include "battle/core/placement/script_cells.h"
#include "battle/core/system.h"
#include "battle/unit/enemy.h"
#include "data/items/item_list.h"
#include "data/script_bodies/selected_item_bodies.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle {

namespace {

// The sentinel must pass unchanged: with 2 added it would look like a real coordinate. Script 0
// becomes grid 2.
std::int32_t grid_coordinate(std::int32_t script_coordinate) {
  return script_coordinate == kInvalidCoordinate ? kInvalidCoordinate : unit::wrapping_add(script_coordinate, 2);
}

bool both_given(grid_point_t point) { return point.x != kInvalidCoordinate && point.z != kInvalidCoordinate; }

bool is_trap_record_kind(std::int32_t kind) { return (kind >= 3 && kind <= 5) || kind == 12; }

}  // namespace

std::int32_t add_any_unit(std::int32_t race, std::int32_t x, std::int32_t z, std::int32_t dir, std::int32_t value,
                          std::int32_t options) {
  system_t* system = current_system();
  if (system == nullptr) return 0;
  const info::unitinf_t* record = info::find_unitinf(race);
  if (record == nullptr) return 0;
  grid_point_t point{grid_coordinate(x), grid_coordinate(z)};
  // Noted before the search, because choose_place_in_rooms fills in the point and afterwards a
  // chosen cell cannot be told from a given one.
  const bool given = both_given(point);

  // Traps keep away from the player; exits and their kin also leave the player's room, and
  // keep their distance only on kind-1 floors.
  std::int32_t distance = 0;
  bool avoid_player_room = false;
  if (is_trap_record_kind(record->kind)) {
    const std::int32_t sub_kind = unit::info_int(record, 0x14);
    if (sub_kind >= 2 && sub_kind <= 4) {
      avoid_player_room = true;
      const std::uint32_t mode_word = system->floor_state ? system->floor_state->mode_word : 0;
      distance = ((mode_word >> 16) & 0xFF) == 1 ? 6 : 0;
    } else {
      distance = 6;
    }
  }
  // The wanted distance shrinks by one after each failure: from 6 there are up to seven tries, the
  // last with 0. A start at 0 allows a single try.
  while (!system->choose_place_in_rooms(*record, point, dir, distance, avoid_player_room, 0.0)) {
    if (distance <= 0) return 0;
    --distance;
  }

  // These kinds are turned away only after the search, so a request for them still goes through
  // it.
  if (record->kind == 0 || record->kind == 2) return 0;
  if (given && !script_cell_is_free(*system, *record, point, "_BTL_AddAnyUnit")) return 0;
  if (record->kind == 1) {
    // Stands in for the initial-enemy creation of scripts' units, which passes creation mode 1,
    // the value as the level and bits 0 and 1 of the options as its second-table and special
    // flags.
    const placed_unit_t added = system->add_npc_unit(*record, point, dir, 1, value, (options & 1) != 0,
                                                              (options & 2) != 0, false, nullptr, 0, 0);
    return added.unit ? added.unit->serial : 0;
  }
  // What is neither of kind 0, 1 nor 2 becomes a floor object, with value and options handed on as
  // the script gave them.
  const system_t::added_lower_t added = system->add_lower(*record, point, value, options);
  return added.object ? added.object->serial : 0;
}

bool add_selected_item(std::int32_t x, std::int32_t z) {
  system_t* system = current_system();
  if (system == nullptr) return false;
  const data::item_t* selected = data::selected_item_cursor().selected();
  if (selected == nullptr) return false;
  const info::unitinf_t* record = info::find_unitinf(selected->id);
  if (record == nullptr) return false;
  grid_point_t point{grid_coordinate(x), grid_coordinate(z)};
  std::int32_t dir = 4;
  const bool given = both_given(point);
  // One try at distance 1, without the loosening loop of add_any_unit.
  if (!system->choose_place_in_rooms(*record, point, dir, 1, false, 0.0)) return false;
  if (given && !script_cell_is_free(*system, *record, point, "_BTL_AddSelectItem")) return false;
  // The selection is not cleared, so calling this again can put down another copy.
  return system->add_item(*record, point, 2, *selected).item != nullptr;
}

bool carry_selected_item(std::int32_t serial) {
  system_t* system = current_system();
  if (system == nullptr) return false;
  const auto found = system->units.find(serial);
  if (found == system->units.end()) return false;
  // Gives null for an empty entry as well as for a unit that is not an enemy, so one test covers
  // both.
  auto* enemy = dynamic_cast<unit::enemy_unit_t*>(found->second.get());
  if (enemy == nullptr) return false;
  if ((enemy->type & 0x200) == 0 && !enemy->get_npc_status().carried.empty()) return false;
  const data::item_t* selected = data::selected_item_cursor().selected();
  if (selected == nullptr) return false;
  // The item must be handed over before the selection is cleared, since the pointer refers to the
  // selection itself. Every refusal above leaves the selection as it was.
  enemy->carry(*selected);
  data::clear_selection();
  return true;
}

}  // namespace velkor::battle
