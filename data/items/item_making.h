#pragma once
// The added abilities of equipment (two slots at most, the curse and the mark besides) and the
// making of a new item on a floor: its abilities, mark, curse, plus level and identification.
#include <cstdint>

#include "data/items/item_record.h"
#include "vlib/random/xorshift.h"

namespace velkor::data {

bool add_ability(item_t& item, int32_t ability);
// Whether add_ability would succeed; the item and the ability seed are left as they were.
bool can_add_ability(item_t& item, int32_t ability);
bool has_ability(const item_t& item, int32_t ability);
int ability_count(const item_t& item);
inline int ability_count_with_mark(const item_t& item) {
  return ability_count(item) + (item.is_equipment() && item.has_mark() ? 1 : 0);
}
void make_equipment(item_t& item, const info::floorinf_t* floor, Xorshift::xorshift_t<64>* generators,
                    const info::difficultyinf_t* difficulty, int32_t curse, int mode);
void finish_made_item(item_t& item, const info::floorinf_t* floor, Xorshift::xorshift_t<64>* generators,
                      const info::difficultyinf_t* difficulty, int32_t count);

}  // namespace velkor::data
