#pragma once
// The order in which organizing sorts an item list: the player's worn items first, then other
// characters', then the rest by identification, sort value, kind, abilities, strength and stack.
#include <cstdint>

#include "data/items/item_record.h"
#include "data/party/status_growth.h"

namespace velkor::data {
class item_list_t;
}

namespace velkor::camp {

struct organize_context_t {
  int32_t race = 0;
  data::status_values_t status{0.0, 0.0, 0.0, 0.0};
};

bool organizes_before(const data::item_t& a, const data::item_t& b, const organize_context_t& context);

// Merges the list into full stacks and sorts it; ties keep their order.
void organize_item_list(data::item_list_t& list, const organize_context_t& context);

}  // namespace velkor::camp
