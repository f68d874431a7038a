#include <cstring>
#include <span>
#include <vector>

#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {

spawn_pick_t get_npc_spawn_passive(const unit::unit_t& unit) {
  spawn_pick_t pick{unit.generator(), 0};
  std::vector<std::int32_t> candidates;
  unit.each_passive(84, [&](const info::passiveinf_t& record) {
    std::int32_t last;  // the second integer parameter follows the first
    std::memcpy(&last, record.unknown_20, sizeof last);
    // The existing ids of the range in increasing order, walked over the sorted table so that a
    // range of any width costs no more than the table.
    std::span<info::unitinf_t> records = fld_table<info::unitinf_t>().records();
    const info::unitinf_t* end = records.data() + records.size();
    const info::unitinf_t* first = lower_bound_by_key(records, record.value_id);
    for (const info::unitinf_t* it = first; it != end && it->id <= last; ++it)
      if (it == first || (it - 1)->id != it->id) candidates.push_back(it->id);
    return false;
  });
  if (candidates.empty()) return pick;
  const std::uint32_t r = pick.generator.next();
  pick.id = static_cast<std::uint32_t>(candidates[r % candidates.size()]);
  return pick;
}

}  // namespace velkor::battle::logic
