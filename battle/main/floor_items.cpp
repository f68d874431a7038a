/*
 * Moves items between two shared stores, the floor's object list in the battle system and the
 * player's bag. Both pick-up routes go through add_floor_item_to_bag, which either does the whole
 * transfer or returns -1 before changing anything. The move route takes a cell's items together
 * and leaves the display to its caller. The single-item route also queues the actor's removal, a
 * sound and the log lines.
 */
#include "battle/main/floor_items.h"

#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/main/log_batch.h"
#include "battle/main/main.h"
#include "battle/unit/object.h"
#include "battle/unit/properties.h"
#include "data/items/item_list.h"
#include "data/passives/passive_caches.h"
#include "data/sections/dungeon_state.h"

namespace velkor::battle {

namespace {

bool worn(const data::item_t& item) { return (item.flags & data::item_t::kEquipment) != 0 && item.wearer != 0; }

// Two flag bits decide first. Only kUnidentified set gives true; kIdentified, alone or with the
// other, gives false. With neither set, bit 0 of record byte 0x44 decides, and a missing record
// counts as unidentified.
bool unidentified(const data::item_t& item) {
  const std::uint32_t state = item.flags & (data::item_t::kUnidentified | data::item_t::kIdentified);
  if (state == data::item_t::kUnidentified) return true;
  if (state != 0) return false;
  return item.info == nullptr || (unit::info_byte(item.info, 0x44) & 0x01) == 0;
}

}  // namespace

// The object is still read after its serial leaves the floor list, so the caller must hold a
// reference to it for the whole call.
std::int32_t add_floor_item_to_bag(unit::litem_t& object, unit::unit_t& player) {
  system_t* system = current_system();
  data::item_t& item = object.item;
  if (worn(item) || data::bag().check_add(item) != data::item_ok) return -1;
  const std::int32_t position = data::bag().add(item);
  if (player.has_passive(144) && item.id != 0 && unidentified(item) && data::bag().valid_position(position)) {
    data::dungeon_state_for_write().known_kinds_for_write()[item.id] = {2, true};
    // The bag's own entry is changed, not the floor object's copy. One bit is cleared and the
    // other set, so unidentified() no longer depends on the record.
    data::item_t& added = data::bag().modify()[static_cast<std::size_t>(position)];
    added.flags = (added.flags & ~data::item_t::kUnidentified) | data::item_t::kIdentified;
  }
  if (item.info != nullptr && (unit::info_byte(item.info, 0x44) & 0x40) != 0) data::drop_passive_caches();
  if (system != nullptr) system->lowers.erase_serial(object.serial);
  return position;
}

move_pickup_t pick_up_items_on_move(unit::unit_t& unit) {
  move_pickup_t result;
  system_t* system = current_system();
  if (system == nullptr) {
    result.blocked = true;
    return result;
  }
  const grid_rect_t area = unit::current_area(unit);
  std::vector<std::shared_ptr<unit::litem_t>> items;
  // One non-item object without flag 0x08 blocks the whole cell, even when items were collected
  // before it. That return leaves both lists empty.
  for (auto& object : system->lowers.collect_in_area(area)) {
    if (auto item = std::dynamic_pointer_cast<unit::litem_t>(object)) {
      items.push_back(std::move(item));
      continue;
    }
    if (object && (unit::info_byte(object->info, 0x47) & 0x08) == 0) {
      result.blocked = true;
      return result;
    }
  }
  if (system->controller.expired()) {
    result.blocked = true;
    return result;
  }
  const stratum::grid_no cell = to_grid_no({area.x0, area.z0});
  // A cell already stored as player_cell yields an empty result, so standing still does not repeat
  // the pick-up.
  if (cell == system->general.player_cell) return result;
  const std::shared_ptr<main_t> node = system->controller.lock();
  const bool skip = node->skip_held;
  result.skip_held = skip;
  if (items.empty()) return result;
  system->general.player_cell = cell;
  for (auto& item : items) {
    if (!skip && add_floor_item_to_bag(*item, unit) >= 0) {
      result.picked.push_back(std::move(item));
    } else {
      result.left.push_back(std::move(item));
    }
  }
  return result;
}

main_t::floor_outcome_t main_t::pick_up_floor_item(unit::litem_t& item, unit::unit_t& player, log_batch_t& batch) {
  floor_outcome_t outcome;
  outcome.bag_index = add_floor_item_to_bag(item, player);
  if (outcome.bag_index < 0 || view == nullptr) return outcome;
  // The second queue is the chain: the lines and their pause follow in it.
  view->erase_actor(view->second_driver(), item.serial);
  view->sound(view->second_driver(), "sb050");
  batch.lines.clear();
  batch.add_message(9, [&item](bt_message_t& message) { unit::fill_lower_name(message, item); });
  return outcome;
}

}  // namespace velkor::battle
