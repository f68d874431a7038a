#pragma once
// What the action-sequence builder hands to the voice cues, the move, fling and pop-up stagings,
// the outcome lines, the death sequence and the snapshots' own timed work.
#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "battle/stratum/grid.h"

namespace velkor::driver {
class node_t;
}
namespace velkor::Interface {
class interface_t;
}

namespace velkor::battle::act {

class action_t;
struct anchor_pair_t;
struct fate_t;
struct subject_t;
struct timing_t;

// The subjects' voice cues at 0, each pile-up link's at its start, then the user's.
void speak_action_cues(Interface::interface_t& iface, anchor_pair_t& chains, action_t& action, const timing_t& timing);
// The move record, the fling record and the pop-up values, in that order.
void stage_records(Interface::interface_t& iface, anchor_pair_t& chains, action_t& action, const timing_t& timing);
// A snapshot's own hit, number and reaction; answers whether it presented a hit.
bool push_timing(Interface::interface_t& iface, anchor_pair_t& chains, const timing_t& timing, action_t& action,
                 subject_t& snapshot);
// The battle-log line of a unit leaving play (and its special sound), behind `at`.
void write_fate_line(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& at, const action_t& action,
                     const fate_t& fate);

// The death sequence's arguments besides the node it starts from.
struct fate_staging_t {
  std::int32_t unit = 0;
  std::int32_t kind = 0;
  grid_rect_t area{0, 0, 0, 0};
  bool silent = false;
  bool result = false;
  bool vanish = false;
  std::shared_ptr<int> token;
  std::int32_t mode = 0;
  bool wait_for_motion = false;
  bool exact_length = false;
};
// Answers the node after the sequence's commands.
std::shared_ptr<driver::node_t> stage_fate(Interface::interface_t& iface, std::shared_ptr<driver::node_t> running,
                                           const fate_staging_t& staging);

// Effect `id` from `source` over the units with their area-effect data.
std::shared_ptr<driver::node_t> play_effect_on_units(Interface::interface_t& iface,
                                                     const std::shared_ptr<driver::node_t>& at, std::int32_t id,
                                                     const grid_rect_t& source,
                                                     const std::map<std::int32_t, std::array<std::int32_t, 4>>& units);

}  // namespace velkor::battle::act
