#include "battle/act/action_handovers.h"

#include "battle/act/action.h"

namespace velkor::battle::act {

bool push_timing(Interface::interface_t&, anchor_pair_t&, const timing_t&, action_t&, subject_t& snapshot) {
  return snapshot.hit_level >= 2;
}

std::shared_ptr<driver::node_t> play_effect_on_units(Interface::interface_t&,
                                                     const std::shared_ptr<driver::node_t>& at, std::int32_t,
                                                     const grid_rect_t&,
                                                     const std::map<std::int32_t, std::array<std::int32_t, 4>>&) {
  return at;
}

}  // namespace velkor::battle::act
