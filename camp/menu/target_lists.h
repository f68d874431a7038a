#pragma once
// The lists a use of an item that works on another item of the bag opens over the bag.
#include <cstdint>
#include <memory>

#include "data/items/item_record.h"

namespace velkor::camp {

class system_t;
class itemlike_plugin_t;

// Whether using the item opens a list of the bag to choose the item it works on (kinds 6, 10 and
// 11 with use kind 1, 3, 4 or 6); use kind 4 only outside a battle, where it is used at once.
bool opens_target_list(const data::item_t& item, bool in_battle);

// The list for the item's use kind, with the item at index of the bag as its user, or the held
// record when one is given; null for other use kinds.
std::unique_ptr<itemlike_plugin_t> make_target_list(system_t& system, const data::item_t& item, int32_t index,
                                                    std::shared_ptr<data::item_t> held = nullptr);

// The lists of the camp commands 90 (appraisal) and 92 (transfer) with their fixed tools; null
// for other commands.
std::unique_ptr<itemlike_plugin_t> make_command_target_list(system_t& system, int32_t command_id);

}  // namespace velkor::camp
