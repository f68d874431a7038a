#pragma once
// The presentation of one skill or item use: the user's motion, the camera, effects, sounds,
// snapshots, suborders and outcomes hung on two time lines, closed by the stoppers that make the
// rest of the batch wait for it.
#include <cstdint>
#include <memory>

#include "battle/act/motion/motion.h"

namespace velkor::driver {
class node_t;
}
namespace velkor::Interface {
class interface_t;
}
namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::act {

class action_t;
class runner_t;
struct anchor_pair_t;

// Builds the whole presentation of the action; answers the first chain's last start node. The
// motions come from the process-wide table unless given.
std::shared_ptr<driver::node_t> build_action_sequence(action_t& action, runner_t& runner);
std::shared_ptr<driver::node_t> build_action_sequence(action_t& action, runner_t& runner,
                                                      const motion_map_t& motions);

// Presents one action of `unit` with the motion at once, the unit its own hit subject; the
// runner it makes is closed before the answer.
std::shared_ptr<driver::node_t> schedule_action(Interface::interface_t* iface, std::int32_t motion_key,
                                                const unit::unit_t& unit);

// Builds the action in a runner of its own, closed before the answer.
std::shared_ptr<driver::node_t> present_action(Interface::interface_t* iface, action_t& action);

// Waits `seconds` on both chains (the second first) and counts every later time from there.
void advance_chains(anchor_pair_t& chains, double seconds);

// The process-wide counters: consecutive warping actions, and the serial of shown motions.
std::int32_t& warp_counter();
std::int32_t& motion_serial_counter();

}  // namespace velkor::battle::act
