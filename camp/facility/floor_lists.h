#pragma once
// What lies at the player's feet in a battle, as the camp's lower menu lists it.
#include <vector>

#include "data/items/item_record.h"

namespace velkor::info {
struct unitinf_t;
}

namespace velkor::camp {

struct floor_lists_t {
  std::vector<data::item_t> items;
  std::vector<const info::unitinf_t*> objects;  // each record's first word is its id

  bool empty() const { return items.empty() && objects.empty(); }
};

}  // namespace velkor::camp
