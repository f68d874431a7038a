#pragma once
// How the decision of a computer unit runs the effect evaluations: once per candidate and
// decision through a memo, over the facing directions a skill is tried in, and the evaluations
// of the kinds that move or replace units, change the floor's alert, silence or loss, and make
// the player lose items.
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <set>
#include <vector>

#include "battle/logic/execution/effect_evaluations.h"

namespace velkor::battle::logic {

inline constexpr std::int32_t kEvaluationWanted = 0;
inline constexpr std::int32_t kEvaluationListed = 1;
inline constexpr std::int32_t kEvaluationIndifferent = 2;
inline constexpr std::int32_t kEvaluationRejected = 3;

// The codes of one decision, by candidate; its nodes may come from the turn's pool.
using evaluation_memo_t = std::pmr::map<const unit::unit_t*, std::int32_t>;

// One facing direction a skill is tried in, with the units it would reach from there.
struct direction_group_t {
  std::int32_t dir = 0;
  std::int32_t useful_count = 0;
  std::vector<std::shared_ptr<unit::unit_t>> hit_units;
};

// One candidate evaluated alone, and whether it is wanted.
struct candidate_entry_t {
  std::shared_ptr<unit::unit_t> unit;
  bool useful = false;
};

// No candidate, or one the record's target mask refuses: 3 without running the evaluation;
// else the memo's code, computed on first need.
std::int32_t evaluate_memoised(unit::unit_t& user, const std::shared_ptr<unit::unit_t>& candidate,
                               const info::skillinf_t& record, evaluation_memo_t& memo,
                               effect_evaluation_t evaluation, std::int32_t extra);

// One candidate alone, with extra 0: wanted marks the entry, listed notes the user's facing;
// false only for a rejected candidate.
bool evaluate_candidate(unit::unit_t& user, candidate_entry_t& candidate, const info::skillinf_t& record,
                        evaluation_memo_t& memo, effect_evaluation_t evaluation,
                        std::set<std::int32_t>* noted_directions);
// The same with the steal evaluation.
bool evaluate_steal_candidate(unit::unit_t& user, candidate_entry_t& candidate,
                              const info::skillinf_t& record, evaluation_memo_t& memo,
                              std::set<std::int32_t>* noted_directions);

// Every group with the user turned to its direction (the facing is put back after); within a
// group the first candidate not rejected sets the extra of the later ones (1 wanted, 2
// otherwise). True when any candidate was not rejected.
bool evaluate_by_direction(unit::unit_t& user, std::vector<direction_group_t>& groups,
                           const info::skillinf_t& record, evaluation_memo_t& memo,
                           effect_evaluation_t evaluation, std::set<std::int32_t>* noted_directions,
                           bool player_first);

// The adjacency of an enemy-side user to a player-side candidate; bit 9 of the user reaches
// every such candidate.
bool evaluation_adjacent(const unit::unit_t& user, const unit::unit_t& candidate);

// Kinds 22, 29, 31, 32, 52, 56, 63, 81 and 82.
std::int32_t evaluate_combine(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                              std::int32_t extra);
std::int32_t evaluate_forget_item(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                                  std::int32_t extra);
std::int32_t evaluate_alert(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                            std::int32_t extra);
std::int32_t evaluate_drop_items(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                                 std::int32_t extra);
std::int32_t evaluate_dealert(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                              std::int32_t extra);
std::int32_t evaluate_loss(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                           std::int32_t extra);
std::int32_t evaluate_always_wanted(unit::unit_t& user, unit::unit_t& candidate,
                                    const info::skillinf_t& record, std::int32_t extra);
std::int32_t evaluate_anacoustic(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                                 std::int32_t extra);
std::int32_t evaluate_deanacoustic(unit::unit_t& user, unit::unit_t& candidate,
                                   const info::skillinf_t& record, std::int32_t extra);

}  // namespace velkor::battle::logic
