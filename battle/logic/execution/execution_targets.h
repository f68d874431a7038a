#pragma once
// The small routines of the skill execution: the held object's discard, the target snapshots
// and their search, the first action whose record lacks byte 84 bit 2, the record of a moved
// object and the awareness refresh at the end. The reactions' queue records and their shuffle,
// the shot's radar touch and the consumed display live with the reactions and the use's costs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/actions/action.h"
#include "battle/logic/execution/hit_area.h"

namespace velkor::battle::logic {

using owned_targets_t = std::vector<std::unique_ptr<target_entry_t>>;

// The discard of the floor object the use holds: at motion moment 2, or 3 for a standard
// attack record (byte 84 bit 7). Nothing without an object.
void append_held_object_discard(act::action_t& action, std::shared_ptr<void> held,
                                const info::skillinf_t& record);

// One snapshot per unit, in order, into `owned` and the use's `targets`.
void make_target_snapshots(const unit_list_t& units, owned_targets_t& owned, targets_t& targets);
std::unique_ptr<target_entry_t> make_snapshot(const std::shared_ptr<unit::unit_t>& unit);
// Scanning back from before `end`, the last snapshot of the serial; null when none.
target_entry_t* find_snapshot_before(const targets_t& targets, std::size_t end, std::int32_t serial);

// The first action whose record lacks byte 84 bit 2; null when every record has it.
action_t* first_action_without_condition_flag(const std::vector<std::unique_ptr<action_t>>& actions);

// The presentation record of an object a use moves (a thrown object).
struct moved_object_record_t {
  std::int32_t mode = 0;
  float time = 0.0F;
  grid_point_t from{0, 0};
  grid_point_t to{0, 0};
  grid_point_t landing{0, 0};
  std::shared_ptr<unit::object_t> object;
  float height = 0.0F;
  float speed = 0.0F;
  std::uint64_t stamp = 0;
  std::uint8_t flag = 0;
  std::shared_ptr<std::string> label;
  std::int32_t extra = 0;
};
// The variant form: the landing point is the second point, with an extra value.
moved_object_record_t landing_variant(const moved_object_record_t& record, std::int32_t extra);

// The awareness refresh of the listed NPCs after the user moved, as suborders of the use's
// action; entries whose unit is gone leave the list at once.
void refresh_npc_awareness(act::action_t& action, unit::unit_t& user);

}  // namespace velkor::battle::logic
