/*
 * Wraps one motion of a unit in an action whose user and only subject are both snapshots of that
 * unit, then builds its sequence.
 */
#include "battle/act/action.h"
#include "battle/act/sequence/action_sequence.h"
#include "battle/act/runner.h"

namespace velkor::battle::act {

std::shared_ptr<driver::node_t> schedule_action(Interface::interface_t* iface, std::int32_t motion_key,
                                                const unit::unit_t& unit) {
  action_t action;
  action.flags = 0x03;
  take_snapshot(action.user, unit);
  subject_t& self = action.subjects.emplace_back();
  take_snapshot(self, unit);
  self.hit_level = 2;
  action.look_area = action.user.area;
  action.motion_key = motion_key;
  action.stage = 2;
  return present_action(iface, action);
}

std::shared_ptr<driver::node_t> present_action(Interface::interface_t* iface, action_t& action) {
  // The runner lives for this one call: its destructor closes a hold or regard still open before
  // the caller receives the node.
  runner_t runner(iface);
  return build_action_sequence(action, runner);
}

}  // namespace velkor::battle::act
