#pragma once
// How a computer unit weighs a skill's effects against the units it would hit: over every
// direction the skill is tried in, against one unit, and the ranking of candidate targets by
// usefulness, direction and distance. The caches live for one skill choice.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <set>
#include <span>
#include <vector>

#include "battle/logic/execution/effect_evaluation_calls.h"
#include "battle/logic/actions/effect_list.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::npc {

// One direction a skill is tried in: {dir, useful_count, hit_units}.
using direction_result_t = logic::direction_group_t;
using direction_results_t = std::vector<direction_result_t>;
// A unit's status for one effect record, by unit.
using unit_cache_t = logic::evaluation_memo_t;
// The statuses of one skill choice, by effect record; shared by its candidates and directions.
using evaluation_cache_t = std::pmr::map<const info::skillinf_t*, unit_cache_t>;
// One target of the single-target form: {unit, useful}.
using evaluation_entry_t = logic::candidate_entry_t;
using effect_records_t = logic::effect_records_t;

// The skill's effect records into `out`, which keeps its room: those under its id with bit 23
// set, in table order.
void skill_effect_records_into(effect_records_t& out, const info::skillinf_t& skill);
// The same records as the table holds them, for a caller that only reads them.
std::span<const info::skillinf_t> skill_effect_range(const info::skillinf_t& skill);

// `side_flags` bit 1.
bool is_boss(const unit::unit_t& unit);

// 0..7 clockwise from up; -1 for NaN.
std::int32_t angle_to_direction(float angle);
// The direction of the vector (dx, dy) (atan2 in double, the rest as `angle_to_direction`); -1
// for the zero vector.
std::int32_t vector_direction(double dx, double dy);
// The direction from `from` to the centre of `area`; -1 when the centre is `from` itself.
std::int32_t direction_to_area(float_point_t from, const grid_rect_t& area);

// Whether the record is weighed at all: `ai_evaluated`, not `ai_ignored`, and a kind with a check.
bool evaluated_effect(const info::skillinf_t& effect);

// Every effect over every result; directions a check disqualified end with a zero count. True
// when some check answered other than "not a target".
bool evaluate_skill_effects(unit::unit_t& unit, direction_results_t& results,
                            const effect_records_t& effects, evaluation_cache_t& cache);
// One effect over every result, the unit turned to each result's direction meanwhile; a boss's
// steal looks at the player first.
bool evaluate_effect_on_results(unit::unit_t& unit, direction_results_t& results,
                                const info::skillinf_t& effect, unit_cache_t& unit_cache,
                                std::set<std::int32_t>& disqualified);
// One effect against one entry; `disqualified` may be null.
bool evaluate_effect_on_target(unit::unit_t& unit, evaluation_entry_t& entry, const info::skillinf_t& effect,
                               unit_cache_t& unit_cache, std::set<std::int32_t>* disqualified);

// What `pick_best_target` prefers: units the test accepts, then those in direction `dir` from
// `point`, then those nearest to `area`.
struct target_ranking_t {
  std::function<bool(const std::shared_ptr<unit::unit_t>&)> useful;
  float_point_t point{0.0f, 0.0f};
  std::int32_t dir = -1;
  grid_rect_t area{0, 0, 0, 0};
};

using unit_list_t = std::vector<std::shared_ptr<unit::unit_t>>;

// The best entry of [first, last), the earliest of equals; `last` for an empty range.
unit_list_t::const_iterator pick_best_target(unit_list_t::const_iterator first,
                                             unit_list_t::const_iterator last,
                                             const target_ranking_t& ranking);

}  // namespace velkor::battle::npc
