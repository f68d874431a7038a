#pragma once
// The small steps the skill execution calls while it builds the orders of a use: booking a
// defeat, the conditions a hit breaks, facings and areas, cell choice, bag taking, the drop
// count and the passive and condition tests.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::unit {
class unit_t;
}
namespace velkor::data {
struct item_t;
}

namespace velkor::battle::logic {

class target_entry_t;

// The defeats of one running execution. Each defeat is settled into a log order of its own
// (`defeat_in_execution`), kept in `orders` for the caller to append after the act order.
struct defeat_context_t {
  system_t* world = nullptr;
  std::vector<std::shared_ptr<unit::unit_t>> defeated;
  std::set<std::int32_t> bosses;
  bool* key_unit_fell = nullptr;
  std::map<const act::action_t*, std::set<std::int32_t>> presented;
  std::int32_t reward = 0;
  std::int32_t skill_id = 0;
  act::orders_t orders;
};

// `doa` 0: nothing; else the reason (6 for 0x80000000, 5 for the flag, a user record with byte
// 69 bit 6 or skill 0x1000002b, 2 with a shared unit, else 0) and the defeat booked.
bool hit_result_code(defeat_context_t& context, act::action_t& action, std::int32_t doa,
                     std::int32_t& dead_reason, unit::unit_t* user, unit::unit_t& target, bool flag,
                     const std::shared_ptr<unit::unit_t>& shared);
// A target record of the running use: defeated when it died or was taken off, and still in the
// unit map; the use itself defeated it, so a plain kill is code 2, which credits the user in the
// log line (`gone_kind`).
bool classify_target_record(defeat_context_t& context, act::action_t& action, act::subject_t& record,
                            unit::unit_t* user, const std::shared_ptr<unit::unit_t>& target);
// The same for a target record whose `result_value` is the outcome (no code 2).
void hit_result_code_of_record(defeat_context_t& context, act::action_t& action, act::subject_t* record,
                               unit::unit_t* user, bool flag);
// Books a defeated target once per action: the player's defeat is recorded, a companion falls
// without earning anyone anything, an enemy is settled into a log order of its own.
void register_defeat(defeat_context_t& context, act::action_t& action, unit::unit_t* user,
                     unit::unit_t& target, std::int32_t reason, std::int32_t value);

// Passive 160 of the hit target: the conditions the skill breaks are erased and the change
// composed; whether anything was erased.
bool break_conditions_on_hit(act::action_t& action, const info::skillinf_t& skill, target_entry_t& hit);

// The direction in which `holder` faces `unit` (-1 for the unit itself).
std::int32_t facing_toward(const unit::unit_t& holder, const unit::unit_t& unit);
grid_rect_t effective_area(const unit::unit_t& unit);
// The cell of `rect` aligned with `p` (straight, or diagonal), the nearest to it, ties by the
// Euclidean distance to `q`.
float_point_t pick_cell_toward(const grid_rect_t& rect, grid_point_t p, float_point_t q, bool diagonal);
std::deque<std::int32_t> inactive_user_cells(const info::skillinf_t& record, const unit::unit_t& user);
// p1 of every passive of `kind` whose p2 is `id`: mode 0 only when the unit has the kind,
// mode 1 always, others nothing.
std::vector<std::int32_t> collect_passive_values(const unit::unit_t& unit, std::int32_t mode,
                                                 std::int32_t kind, std::int32_t id);
bool any_condition_missing(const std::vector<std::int32_t>& ids, const unit::unit_t& unit);
bool no_condition_present(const std::vector<std::int32_t>& ids, const unit::unit_t& unit);
bool target_mask_accepts(const info::skillinf_t& record, const unit::unit_t& target);

// One step of the bag walk that takes at most one item of `wanted`: worn cursed items stay.
struct item_taker_t {
  std::int32_t wanted = 0;
  bool holder = true;
  std::vector<std::int32_t> taken;
  bool operator()(const data::item_t& item);
};

// How many of n fragile objects break; the drop stream moves one step whatever the answer.
std::uint32_t roll_drop_count(std::uint32_t n);
float centre_distance_sq(const grid_rect_t& rect, const unit::unit_t& unit);

}  // namespace velkor::battle::logic
