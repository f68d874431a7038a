#include "puppet/implement.h"
#include "puppet/player.h"
#include "puppet/table/table_entry.h"

namespace velkor::puppet {

// A trail samples only while it is the trail of the current motion, which the motion's store
// records; a figure without trail ends in the table gets none.
void implement_t::begin_locus(std::int32_t /*owner*/, std::shared_ptr<const locus_param_t> param) {
  if (!param || !player || entry == nullptr || !entry->locus) return;
  motion_store();
}

}  // namespace velkor::puppet
