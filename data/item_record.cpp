/*
 * Overwrites the stored stack count; for equipment count() still answers 1.
 */
#include "data/item_record.h"

namespace velkor::data {

void item_t::set_count(int32_t count) { stack_count = count; }

}  // namespace velkor::data
