#pragma once
// What the scripts' item-list bindings do beyond one list operation: presence, counts by
// storage mode, and erasing, equipping and taking off the selected list slot. A selected
// position past its list's end answers as nothing selected and clears the selection.
#include <cstdint>

namespace velkor::data {

class item_list_t;

// False for id 0.
bool list_has_item(item_list_t& list, int32_t id);
// The bag records the storage mode selects: 1 kinds meant for the storage, 2 all but worn
// uncursed equipment, 0 none, any other all.
int32_t bag_count_for_mode(int32_t mode);

int can_erase_selected();
// Takes one piece; true while pieces of the record remain (the selection stays).
bool erase_selected();
// Removes the bag's records whose kind is lost with the bag (worn ones only with all), unless
// the latest result is a sacrifice; the selection is cleared.
void lose_bag_items(bool all);

int can_equip_selected(int32_t race);
// Wears the selected bag record without a check; false for anything but a bag slot.
bool equip_selected(int32_t race);
int can_unequip_selected();
// Takes the selected list record off, cursed or not; false without a list slot.
bool unequip_selected();

}  // namespace velkor::data
