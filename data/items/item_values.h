#pragma once
// What an item is worth to its wearer's status: its base value, status modifiers, passive bonus
// and plus level, and the value of an ordinary item.
#include <cstdint>

#include "data/items/item_record.h"
#include "data/passives/passive_table.h"

namespace velkor::data {

// The value of an ordinary item with a value switch, else 0x80000000.
int32_t ordinary_value(const item_t& item);
// Adds the item's base value, status modifiers, passive bonus and plus level to the caller's
// sums; passives may be the item's own table (built as worn) or null.
void accumulate_values(const item_t& item, double* base, double* status, double* bonus, double* level,
                       const double* scales, const passive_table_t* passives);
void add_to_status(const item_t& item, double* status, const double* scales, const passive_table_t* passives);
void add_to_cleared_status(const item_t& item, double* status, const double* scales);
// {plus level, passive bonus, status value of the item's own slot, base value}.
void value_summary(const item_t& item, const double* scales, double* summary);

}  // namespace velkor::data
