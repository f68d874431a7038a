/*
 * Counts and removes bag records and lets scripts erase, wear or take off the item the selection
 * cursor points at. The can_ functions only answer with a code, starting from selection_code, and
 * leave the position to the list checks or test it themselves. The acting functions go through
 * selected_slot_list, which drops a stale selection before anything is touched. They do not repeat
 * the checks, so a script asks first and acts second.
 */
#include "data/script_bodies/item_list_script_bodies.h"

#include <algorithm>
#include <vector>

#include "data/items/equipment.h"
#include "data/items/item_list.h"
#include "data/items/item_record.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::data {
namespace {

constexpr uint32_t kStoredByStorage = 0x40000;  // second flag word of the kind
constexpr uint32_t kLostWithBag = 0x100;        // first flag word of the kind
constexpr uint32_t kSacrifice = 0x200;          // latest result flag
constexpr int kNothingSelected = 2;
constexpr int kHeldRecord = 3;

// In mode 2 a worn sword without a curse is left out, while the same sword cursed, or not worn, is
// counted. Mode 1 needs the kind record, so a record without one is not counted there.
bool selected_by_mode(const item_t& record, int32_t mode) {
  if (mode == 0) return false;
  if (mode == 1) return record.info != nullptr && (record.info->flags2 & kStoredByStorage) != 0;
  if (mode == 2) return !(record.is_equipment() && record.wearer != 0 && !record.is_cursed());
  return true;
}

// The selected list slot when its position is inside its list; a stale position clears the
// selection.
item_list_t* selected_slot_list() {
  selected_item_cursor_t& cursor = selected_item_cursor();
  // A held copy gives null but stays selected; only a stale list position resets the cursor.
  if (cursor.own_copy || cursor.list == nullptr) return nullptr;
  if (!cursor.list->valid_position(cursor.index)) {
    cursor.reset();
    return nullptr;
  }
  return cursor.list;
}

// 2 nothing selected, 3 a held record, else 0 (a list slot, its position unchecked).
int selection_code() {
  const selected_item_cursor_t& cursor = selected_item_cursor();
  if (cursor.own_copy) return kHeldRecord;
  return cursor.list != nullptr ? item_ok : kNothingSelected;
}

}  // namespace

bool list_has_item(item_list_t& list, int32_t id) {
  if (id == 0) return false;
  const std::vector<item_t>& records = list.records();
  return std::any_of(records.begin(), records.end(), [id](const item_t& record) { return record.id == id; });
}

int32_t bag_count_for_mode(int32_t mode) {
  const std::vector<item_t>& records = bag().records();
  return static_cast<int32_t>(
      std::count_if(records.begin(), records.end(), [mode](const item_t& record) { return selected_by_mode(record, mode); }));
}

int can_erase_selected() {
  if (const int code = selection_code(); code != item_ok) return code;
  selected_item_cursor_t& cursor = selected_item_cursor();
  return cursor.list->check_erase(cursor.index);
}

bool erase_selected() {
  selected_item_cursor_t& cursor = selected_item_cursor();
  item_list_t* list = selected_slot_list();
  // erase answers false once no piece of the record is left, and the cursor is reset then because
  // its position would name another record.
  if (list == nullptr || !list->erase(cursor.index, false)) {
    cursor.reset();
    return false;
  }
  return true;
}

void lose_bag_items(bool all) {
  // Returns before the reset at the end, so a sacrifice keeps the selection as well as the items.
  if ((latest_result().flags & kSacrifice) != 0) return;
  std::vector<item_t>& records = bag().records();
  const auto lost = [all](const item_t& record) {
    if (record.info == nullptr || (record.info->flags1 & kLostWithBag) == 0) return false;
    return all || !(record.is_equipment() && record.wearer != 0);
  };
  // Tested on the plain records first, so the bag is opened for writing only when something will
  // go.
  if (std::any_of(records.begin(), records.end(), lost)) {
    std::vector<item_t>& changed = bag().modify();
    // Has to be found out before the removal, since afterwards the worn records are gone and the
    // passives would stay as they were.
    const bool worn_goes =
        std::any_of(changed.begin(), changed.end(), [&](const item_t& r) { return lost(r) && r.is_equipment() && r.wearer != 0; });
    changed.erase(std::remove_if(changed.begin(), changed.end(), lost), changed.end());
    if (worn_goes) invalidate_player_passives();
  }
  // Removal shifts the positions behind it, so an old index could point at a different item.
  selected_item_cursor().reset();
}

int can_equip_selected(int32_t race) {
  if (const int code = selection_code(); code != item_ok) return code;
  selected_item_cursor_t& cursor = selected_item_cursor();
  // Equipping works from the bag alone; a slot of another list gets the same code as a held
  // record.
  if (cursor.list != &bag()) return kHeldRecord;
  return bag().valid_position(cursor.index) ? check_equip(bag(), cursor.index, race) : item_not_in_list;
}

bool equip_selected(int32_t race) {
  item_list_t* list = selected_slot_list();
  // Covers the null list too, so no selection, a held copy and a stale position all end here.
  if (list != &bag()) return false;
  equip(bag(), selected_item_cursor().index, race, false, {});
  return true;
}

int can_unequip_selected() {
  if (const int code = selection_code(); code != item_ok) return code;
  selected_item_cursor_t& cursor = selected_item_cursor();
  // Unlike equipping, taking off is not limited to the bag.
  return check_unequip(*cursor.list, cursor.index);
}

bool unequip_selected() {
  item_list_t* list = selected_slot_list();
  if (list == nullptr) return false;
  item_t& record = list->modify()[static_cast<size_t>(selected_item_cursor().index)];
  unequip(record);
  return true;
}

}  // namespace velkor::data
