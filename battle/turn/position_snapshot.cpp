/*
 * Detects which units changed cell during an action by comparing each unit's area with the corner
 * and cell stored for it beforehand. take_snapshot runs before the action and collect_moved_units
 * after it; collecting also writes the new corners and cells back, so the same snapshot can serve
 * the next action. Global change counts let both skip their walk when nothing was touched. The
 * shared relocation list is emptied at both ends, which ties its contents to one action.
 * Separately, the pick-up after a player's move is turned into orders here.
 */
#include "battle/turn/position_snapshot.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "battle/act/orders.h"
#include "battle/act/orders/turns/turn_orders.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/orders/display_order_makers.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/movement/moved_units.h"
#include "battle/main/floor_items.h"
#include "battle/unit/object.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/properties.h"

namespace velkor::battle::turn {

namespace {

// The unit the entry holds, null once it expired: what locking it would give.
unit::unit_t* held_unit(const position_snapshot_t::entry_t& entry) {
  return entry.unit.expired() ? nullptr : entry.address;
}

// An entry holds the map's unit when both share the unit's ownership: the entry's reference keeps
// that record alive, so a unit made later at the same address never shares it, and the test
// reads none of the records' counts.
bool same_units(const position_snapshot_t& snapshot, const system_t& system) {
  // With equal sizes the entry iterator cannot run past the end while the map is walked. An empty
  // map slot matches an entry with a null address, since two empty references count as the same
  // owner.
  if (snapshot.entries.size() != system.units.size()) return false;
  auto entry = snapshot.entries.begin();
  for (const auto& [serial, unit] : system.units) {
    if (entry->serial != serial || entry->address != unit.get() || entry->unit.owner_before(unit) ||
        unit.owner_before(entry->unit))
      return false;
    assert(held_unit(*entry) == unit.get());
    ++entry;
  }
  return true;
}

// The entry's unit stands elsewhere than the corner the entry took.
[[maybe_unused]] bool corner_moved(const position_snapshot_t::entry_t& entry) {
  const unit::unit_t* unit = held_unit(entry);
  return unit != nullptr && (unit->area.x0 != entry.x0 || unit->area.z0 != entry.z0);
}

// The units whose cell differs from their entry's, with their old cells; the entries take the
// new corners and cells.
void take_moved_entries(position_snapshot_t& snapshot, moved_units_t& moved) {
  for (auto& entry : snapshot.entries) {
    unit::unit_t* unit = held_unit(entry);
    if (unit == nullptr) continue;
    const grid_rect_t& area = unit->area;
    if (area.x0 == entry.x0 && area.z0 == entry.z0) continue;
    // The corner is stored even when the cell turns out equal. A unit going from one off-grid
    // corner to another has cell -1 both times, so it is not reported, but its entry still follows
    // it.
    entry.x0 = area.x0;
    entry.z0 = area.z0;
    const std::int32_t cell = cell_index_of(*unit);
    if (cell == entry.cell) continue;
    moved.previous.emplace(unit, entry.cell);
    entry.cell = cell;
  }
}

// btText message `id` with the item's name in its placeholder.
logic::log_text_t item_line(std::int32_t id, const unit::litem_t& item) {
  bt_message_t message = get_bt_message(id, 0);
  unit::fill_lower_name(message, item);
  return logic::message_line(message);
}

}  // namespace

// Only the x0, z0 corner counts, so a unit covering several cells still has one index.
std::int32_t cell_index_of(const unit::unit_t& unit) { return to_grid_no({unit.area.x0, unit.area.z0}); }

void take_snapshot(position_snapshot_t& snapshot, system_t& system) {
  // Emptied ahead of the early returns, otherwise units placed before this action would be
  // reported as its own.
  logic::moved_unit_list().clear();
  const unit::placement_changes_t& changes = unit::placement_changes;
  // The counts are global rather than kept per system, so an equal count proves nothing unless the
  // system is the same too.
  if (snapshot.map_counted && snapshot.counted_system == &system && snapshot.unit_map_count == changes.unit_map) {
    assert(same_units(snapshot, system));
    return;
  }
  // For another system the stored area count says nothing about these entries; clearing the flag
  // makes the next collect walk them unless they are rebuilt below.
  if (snapshot.counted_system != &system) snapshot.areas_counted = false;
  snapshot.counted_system = &system;
  snapshot.map_counted = true;
  snapshot.unit_map_count = changes.unit_map;
  // The count can change while the units end up the same. The entries then keep their old corners,
  // so a move not yet collected is still found by the next collect.
  if (same_units(snapshot, system)) return;
  snapshot.entries.clear();
  snapshot.entries.reserve(system.units.size());
  for (const auto& [serial, unit] : system.units) {
    if (unit) {
      snapshot.entries.push_back({serial, unit, unit.get(), cell_index_of(*unit), unit->area.x0, unit->area.z0});
    } else {
      // An empty slot gets an entry too, because same_units compares sizes and serials in step
      // with the map.
      snapshot.entries.push_back({serial, unit, nullptr, -1});
    }
  }
  snapshot.areas_counted = true;
  snapshot.areas_count = changes.areas;
}

position_snapshot_t make_snapshot(system_t& system) {
  position_snapshot_t snapshot;
  take_snapshot(snapshot, system);
  return snapshot;
}

moved_units_t collect_moved_units(position_snapshot_t& snapshot) {
  moved_units_t moved(snapshot.entries.get_allocator().resource());
  const unit::placement_changes_t& changes = unit::placement_changes;
  if (snapshot.areas_counted && snapshot.areas_count == changes.areas) {
    assert(std::none_of(snapshot.entries.begin(), snapshot.entries.end(), corner_moved));
  } else {
    take_moved_entries(snapshot, moved);
    snapshot.areas_counted = true;
    snapshot.areas_count = changes.areas;
  }
  auto& relocated = logic::moved_unit_list();
  for (const auto& reference : relocated) {
    const std::shared_ptr<unit::unit_t> unit = reference.lock();
    if (!unit) continue;
    // emplace leaves an existing key alone. A unit that went from cell 40 to 41 and is also on the
    // list keeps 40 as its previous cell; one placed without changing cell is added with the cell
    // it stands on.
    moved.previous.emplace(unit.get(), cell_index_of(*unit));
    moved.relocated = true;
  }
  relocated.clear();
  return moved;
}

bool pick_up_at_player(act::orders_t& orders, unit::unit_t& player) {
  const move_pickup_t pickup = pick_up_items_on_move(player);
  const grid_rect_t area = unit::current_area(player);
  // Each item taken yields its pop, the removal of its floor unit, the sound and the log line, in
  // that order; an item left behind yields only a log line.
  for (const auto& item : pickup.picked) {
    orders.push_back(std::make_shared<act::pop_item_t>(item->item.id, grid_point_t{area.x0, area.z0}, true));
    orders.push_back(logic::make_del_unit_actor(item->serial));
    logic::make_se_speak_order(orders, player, nullptr, player, std::make_shared<const std::string>("sb050"),
                               {});
    orders.push_back(logic::make_log_order(item_line(9, *item)));
  }
  for (const auto& item : pickup.left) orders.push_back(logic::make_log_order(item_line(109, *item)));
  return pickup.skip_held;
}

}  // namespace velkor::battle::turn
