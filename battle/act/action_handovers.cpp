/*
 * Supplies the action's cue, record and fate steps with empty bodies: three do nothing, and the
 * fate stage returns the node it was given, so whatever is chained after it hangs there.
 */
#include "battle/act/action_handovers.h"

#include "battle/act/action.h"

namespace velkor::battle::act {

void speak_action_cues(Interface::interface_t&, anchor_pair_t&, action_t&) {}

void stage_records(Interface::interface_t&, anchor_pair_t&, action_t&, const timing_t&) {}

void write_fate_line(Interface::interface_t&, const std::shared_ptr<driver::node_t>&, const action_t&, const fate_t&) {}

std::shared_ptr<driver::node_t> stage_fate(Interface::interface_t&, std::shared_ptr<driver::node_t> running,
                                           const fate_staging_t&) {
  return running;
}

}  // namespace velkor::battle::act
