#pragma once
// What the scripts' selected-item bindings do once their arguments are fetched: select a record
// of the bag, the storage or the delivery box (or a made item the selection owns), change its
// flags, and add, find, move or erase items relative to it.
#include <cstdint>

#include "vlib/random/xorshift.h"

namespace velkor::info {
struct unitinf_t;
}

namespace velkor::data {

class item_list_t;

void clear_selection();
// -1 an owned item, 1 bag, 2 storage, 3 delivery box, 0 nothing selected.
int32_t DAT_GetSelectItemGroup();
uint32_t DAT_GetSelectItemStaticFlags(const info::unitinf_t* kind);
int32_t DAT_GetSelectItemStackLimit(const info::unitinf_t* kind);
// Writes the request's bits outside item_flags_kept_mask; for equipment the request's ability
// bits replace its abilities. False without a selection.
bool DAT_SetSelectItemFlags(uint32_t request);

// Rolls the selected piece of type 7 or 8 anew for the floor: abilities, plus level and the
// mark (0x200) go first. False without such a piece or floor record.
bool DAT_SetSelectEquopmentAutoLF(int32_t floor_id);
// The generators the roll draws from outside a battle: the same at every start.
Xorshift::xorshift_t<64>* fallback_generator_group();

// n from 1 counts from the front, from -1 from the back; 0 or outside the list clears.
bool select_item(item_list_t& list, int32_t n);
// Selects the first record of list that the selected one stacks with.
bool find_item(item_list_t& list);
// The move or add check of one piece of the selection into list; 2 without a selection.
int can_add_item(item_list_t& list);
// Moves one piece of the selection (or adds the owned item) into list and selects it there.
bool add_item(item_list_t& list);

// Erases up to n pieces of id from the bag, unworn records first; true when a record went.
bool erase_items(int32_t id, int32_t n);
// Erases every bag record whose kind is lost with the dungeon (first flag word bit 0x2).
void erase_dungeon_items();
// Clears the bag into the storage; mode 1 keeps what the storage does not take, mode 2 keeps
// worn uncursed equipment worn. True when the bag was emptied.
bool DAT_AllStorage(int32_t mode);
// The same as a trial: 0 when all can go, the first refusing check's code, -1 for a stuck record.
int DAT_CanAllStorage(int32_t mode);

}  // namespace velkor::data
