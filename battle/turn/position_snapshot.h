#pragma once
// Where every unit stood before an action, and after it the units whose cell changed or that an
// action placed explicitly (the relocation list, `logic::moved_unit_list`); after the player's
// own move, the pick-up of the items at the player's new cell.
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <vector>

#include "battle/act/order.h"

namespace velkor::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace velkor::battle

namespace velkor::battle::turn {

struct position_snapshot_t {
  struct entry_t {
    std::int32_t serial = 0;
    std::weak_ptr<unit::unit_t> unit;
    // The unit's address while `unit` has not expired: every action compares the entries, and
    // reading it costs none of a lock's atomic counts.
    unit::unit_t* address = nullptr;
    std::int32_t cell = -1;
    // The area's corner the cell was taken from: a unit whose corner stayed kept its cell, which
    // spares the cell's reckoning for the many units that did not move.
    std::int32_t x0 = 0;
    std::int32_t z0 = 0;
  };
  position_snapshot_t() = default;
  // The entries, and the moved units taken from them, live in `memory`.
  explicit position_snapshot_t(std::pmr::memory_resource* memory) : entries(memory) {}
  // In the unit map's order. The entries' serials tell whether units joined or left since the
  // last rebuild.
  std::pmr::vector<entry_t> entries;
  // The system and the change counts (battle/unit/placement_changes.h) for which the entries
  // were last found to hold the map's units, and to stand where their units stand: while a
  // count stays, its walk finds nothing new.
  const system_t* counted_system = nullptr;
  bool map_counted = false;
  bool areas_counted = false;
  std::uint64_t unit_map_count = 0;
  std::uint64_t areas_count = 0;
};

struct moved_units_t {
  explicit moved_units_t(std::pmr::memory_resource* memory) : previous(memory) {}
  // Each moved unit with its cell before the action.
  std::pmr::map<unit::unit_t*, std::int32_t> previous;
  bool relocated = false;
};

// The unit's corner cell index, -1 outside the grid.
std::int32_t cell_index_of(const unit::unit_t& unit);

// Empties the relocation list; rebuilds the entries only when the unit map changed since.
void take_snapshot(position_snapshot_t& snapshot, system_t& system);
position_snapshot_t make_snapshot(system_t& system);
// The units whose cell differs from the snapshot's (their entries take the new cell) and those
// on the relocation list, which is emptied.
moved_units_t collect_moved_units(position_snapshot_t& snapshot);
// The items at the player's cell taken into the bag, with their orders; true when the rest of
// the turn is cut short (the skip binding was held on a new cell).
bool pick_up_at_player(act::orders_t& orders, unit::unit_t& player);

}  // namespace velkor::battle::turn
