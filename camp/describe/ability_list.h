#pragma once
// The special abilities an equipment description lists: texts in first-appearance order, a
// repeated text counted rather than listed again.
#include <cstdint>
#include <utility>
#include <vector>

#include "data/items/item_record.h"
#include "data/passives/passive_table.h"
#include "vlib/text/basic_string.h"

namespace velkor::camp {

using ability_list_t = std::vector<std::pair<string_t, int32_t>>;

void add_ability_line(ability_list_t& list, const string_t& text);
// The good or bad text of a kind-8 passive (rate as a whole per cent, then the amount), put
// into text 0/231 or 0/232; empty when both round to 0.
string_t format_recovery_line(float rate, float amount);
ability_list_t build_ability_list(const data::item_t& item, const data::passive_table_t& passives);
// The same list read from the item's passives as worn by race, without building their table. The
// list is kept by this thread and stays valid until its next call.
const ability_list_t& build_ability_list(const data::item_t& item, int32_t race);
// Text 0/214 before the first entry, 0/215 before each later one; an entry counted n times is
// written n times.
string_t join_ability_list(const ability_list_t& list);

}  // namespace velkor::camp
