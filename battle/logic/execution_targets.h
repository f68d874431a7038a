#pragma once
// The small routines of the skill execution: the held object's discard, the target snapshots
// and their search, the first action whose record lacks byte 84 bit 2, the further uses a use
// schedules, the shuffle of the follow-up candidates, the radar touch of a shot, the record of
// a moved object, the consumed display and the awareness refresh at the end.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/unit_display_orders.h"
#include "battle/logic/action.h"
#include "battle/logic/hit_area.h"
#include "vlib/random_draws.h"
#include "vlib/xorshift.h"

namespace velkor::battle::logic {

using owned_targets_t = std::vector<std::unique_ptr<target_entry_t>>;

// The discard of the floor object the use holds: at motion moment 2, or 3 for a standard
// attack record (byte 84 bit 7). Nothing without an object.
void append_held_object_discard(act::action_t& action, std::shared_ptr<void> held, const info::skillinf_t& record);

// One snapshot per unit, in order, into `owned` and the use's `targets`.
void make_target_snapshots(const unit_list_t& units, owned_targets_t& owned, targets_t& targets);
std::unique_ptr<target_entry_t> make_snapshot(const std::shared_ptr<unit::unit_t>& unit);
// Scanning back from before `end`, the last snapshot of the serial; null when none.
target_entry_t* find_snapshot_before(const targets_t& targets, std::size_t end, std::int32_t serial);

// The first action whose record lacks byte 84 bit 2; null when every record has it.
action_t* first_action_without_condition_flag(const std::vector<std::unique_ptr<action_t>>& actions);

// A further use the execution schedules, carried out by the turn code: a counter has no skill
// (the standard attack), a reaction skill extra 0x76, an assist extra 232.
struct use_request_t {
  std::shared_ptr<unit::unit_t> user;
  std::shared_ptr<unit::unit_t> target;
  std::int32_t forced = 0;
  std::int32_t skill = 0;
  std::int32_t extra = 0;
};
use_request_t make_counter_request(std::shared_ptr<unit::unit_t> user, std::shared_ptr<unit::unit_t> target);
use_request_t make_skill_request(std::shared_ptr<unit::unit_t> user, std::shared_ptr<unit::unit_t> target,
                                 std::int32_t skill, std::int32_t extra);
use_request_t make_self_request(const std::shared_ptr<unit::unit_t>& user, std::int32_t skill, std::int32_t extra);

// Uniform integer in [0, n) from the generator's 31-bit outputs, by rejection; n >= 1.
std::uint32_t draw_below(xorshift32_t& generator, std::uint32_t n);
// The uniform shuffle on 31-bit outputs: for i from 1 upward, swap with a position drawn in
// [0, i].
template <class T>
void shuffle_candidates(std::vector<T>& items, xorshift32_t& generator) {
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::size_t j = draw_below(generator, static_cast<std::uint32_t>(i + 1));
    if (j != i) std::swap(items[i], items[j]);
  }
}

// The suborder that shows a shot's cells on the radar while the use plays.
class touch_radar_so : public act::suborder_t {
 public:
  explicit touch_radar_so(std::vector<stratum::grid_no> cells) : cells(std::move(cells)) {}
  std::string kind() const override { return "touch_ladar"; }
  std::vector<stratum::grid_no> cells;
};
void append_radar_touch(act::action_t& action, std::vector<stratum::grid_no> cells);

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

// The consumed display of a unit with every value unset.
std::unique_ptr<act::show_consumed_t> make_consumed_display(const unit::unit_t& unit);

// The awareness refresh of the NPCs after the user moved: nothing until the sight rules exist.
void refresh_npc_awareness(act::action_t& action, unit::unit_t& user);

}  // namespace velkor::battle::logic
