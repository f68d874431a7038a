#pragma once
// Equipment: which race may wear an item, wearing and taking off within an item list, and the
// curse and identification that a new item settles on.
#include <cstdint>
#include <functional>

#include "data/items/item_list.h"
#include "data/items/item_record.h"
#include "vlib/random/xorshift.h"

namespace velkor::data {

int check_equip_by(const item_t& item, int32_t race);
int check_equip(item_list_t& list, int32_t position, int32_t race);
// 1 equipped (or already worn by race), 2 equipped and the curse took hold.
int equip(item_list_t& list, int32_t position, int32_t race, bool in_battle, const std::function<bool()>& ward);
int check_unequip(item_list_t& list, int32_t position);
int32_t find_worn_in_slot(item_list_t& list, int32_t race, int slot);
// Decides curse and identification of a new item; true when the kind was already met.
bool settle_curse_and_identification(item_t& item, Xorshift::xorshift_t<64>& roller, int32_t curse, int mode);

}  // namespace velkor::data
