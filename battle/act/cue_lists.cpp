/*
 * Wraps one cue in a shared list that comes from the kept spares over the driver's node pool.
 */
#include "battle/act/cue_lists.h"

#include "scene/driver/driver.h"
#include "vlib/kept_spares.h"

namespace velkor::battle::act {

std::shared_ptr<std::vector<sound::voice_t>> one_cue_list(const sound::voice_t& cue) {
  auto list = make_shared_spare<std::vector<sound::voice_t>>(driver::node_pool());
  list->push_back(cue);
  return list;
}

}  // namespace velkor::battle::act
