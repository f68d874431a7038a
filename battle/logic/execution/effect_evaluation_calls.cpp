/*
 * Judges whether an effect is worth using on the candidates a unit could reach. Callers pass an
 * evaluation function to evaluate_candidate for a single unit or to evaluate_by_direction for
 * groups of hit units. Both go through evaluate_memoised, which applies the record's target mask
 * and remembers each code in a memo supplied by the caller. The remaining functions are such
 * evaluations, answering from the floor's running effects, the sides and areas of the two units,
 * or the contents of the bag.
 */
#include "battle/logic/execution/effect_evaluation_calls.h"

#include <algorithm>

#include "battle/core/system.h"
#include "battle_records/flag_mask.h"
#include "battle/logic/movement/combine_actions.h"
#include "battle/logic/floor/floor_effect_state.h"
#include "battle/logic/movement/move_actions.h"
#include "battle/logic/damage/removal_sequences.h"
#include "battle/logic/context/target_entry.h"
#include "data/items/item_list.h"
#include "data/sections/game_sections.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::logic {
namespace {

// The kind that evaluation_for_kind answers with its theft check.
constexpr std::int32_t kStealEvaluationKind = 37;
constexpr std::int32_t kReachesEveryoneBit = 0x200;

bool is_player_unit_for_evaluation(const unit::unit_t& unit) { return (unit.type & 0x01) != 0; }
bool candidate_on_enemy_side(const unit::unit_t& unit) { return side_byte_b(unit) != 0; }
bool user_on_players_side(const unit::unit_t& unit) { return side_byte_a(unit) != 0; }
bool reaches_every_candidate(const unit::unit_t& unit) { return (unit.type & kReachesEveryoneBit) != 0; }

bool record_mask_accepts(const info::skillinf_t& record, const unit::unit_t& unit) {
  const std::uint8_t flags[2] = {side_byte_a(unit), side_byte_b(unit)};
  return flag_mask_accepts(record.target_mask, flags);
}

// Areas that touch or overlap once one of them is widened by a cell on every side.
bool evaluation_areas_adjacent(const grid_rect_t& a, const grid_rect_t& b) {
  // The compares are strict: with a.x1 at 2, a b.x0 of 2 passes (1 < 2) and a b.x0 of 3 fails (2 <
  // 2). Both axes must pass, so areas that meet just at a corner count as adjacent.
  return b.x0 - 1 < a.x1 && a.x0 < b.x1 + 1 && b.z0 - 1 < a.z1 && a.z0 < b.z1 + 1;
}

// A unit without a battle counts as having no effect running, which leaves raising possible and
// lowering pointless.
bool floor_alert_running(const unit::unit_t& unit) {
  const system_t* world = battle_of(unit);
  return world != nullptr && running_alert(*world) != nullptr;
}
bool floor_anacoustic_running(const unit::unit_t& unit) {
  const system_t* world = battle_of(unit);
  return world != nullptr && running_anacoustic(*world) != nullptr;
}
bool floor_loss_running(const unit::unit_t& unit) {
  const system_t* world = battle_of(unit);
  return world != nullptr && running_loss(*world) != nullptr;
}

bool stands_on_barrier_trap(unit::unit_t& unit) { return stands_on_kind5_trap(unit.owner, unit.area); }

// Raising an effect is worth it only when it is off and both stand alike on or off a barrier
// trap, next to each other.
std::int32_t evaluate_floor_raise(bool running, unit::unit_t& user, unit::unit_t& candidate) {
  if (running) return kEvaluationIndifferent;
  if (stands_on_barrier_trap(user) != stands_on_barrier_trap(candidate)) return kEvaluationIndifferent;
  return evaluation_adjacent(user, candidate) ? kEvaluationWanted : kEvaluationIndifferent;
}

// The mirror of raising: the user must be on the players' side here, whereas evaluate_floor_raise
// refuses such a user through evaluation_adjacent.
std::int32_t evaluate_floor_lower(bool running, const unit::unit_t& user) {
  if (!user_on_players_side(user)) return kEvaluationIndifferent;
  return running ? kEvaluationWanted : kEvaluationIndifferent;
}

// A wearer of 0 means nobody has the piece on, so spare equipment in the bag is not counted as
// worn.
bool is_worn_equipment(const data::item_t& item) { return item.is_equipment() && item.wearer != 0; }

}  // namespace

// The memo is keyed by the candidate's address alone. The user, record, evaluation, extra and
// facing are not part of the key, so one memo must serve a single user, record and evaluation, and
// a unit met again gets its first code back.
std::int32_t evaluate_memoised(unit::unit_t& user, const std::shared_ptr<unit::unit_t>& candidate,
                               const info::skillinf_t& record, evaluation_memo_t& memo,
                               effect_evaluation_t evaluation, std::int32_t extra) {
  // Empty or masked-out candidates are turned away before the memo is consulted, and their
  // rejection is not stored.
  if (!candidate || !record_mask_accepts(record, *candidate)) return kEvaluationRejected;
  const auto known = memo.find(candidate.get());
  if (known != memo.end()) return known->second;
  const std::int32_t code =
      evaluation != nullptr ? evaluation(user, *candidate, record, extra) : kEvaluationRejected;
  memo.emplace(candidate.get(), code);
  return code;
}

// False means rejected and nothing else; an indifferent candidate still answers true but leaves no
// mark. The useful flag is set here and not cleared, so its starting value is up to the caller.
bool evaluate_candidate(unit::unit_t& user, candidate_entry_t& candidate, const info::skillinf_t& record,
                        evaluation_memo_t& memo, effect_evaluation_t evaluation,
                        std::set<std::int32_t>* noted_directions) {
  switch (evaluate_memoised(user, candidate.unit, record, memo, evaluation, 0)) {
    case kEvaluationWanted:
      candidate.useful = true;
      return true;
    case kEvaluationListed:
      // The user's present facing is noted, so it must already be the direction being tried.
      if (noted_directions != nullptr) noted_directions->insert(user.dir);
      return true;
    case kEvaluationRejected:
      return false;
    default:
      return true;
  }
}

bool evaluate_steal_candidate(unit::unit_t& user, candidate_entry_t& candidate,
                              const info::skillinf_t& record, evaluation_memo_t& memo,
                              std::set<std::int32_t>* noted_directions) {
  return evaluate_candidate(user, candidate, record, memo, evaluation_for_kind(kStealEvaluationKind),
                            noted_directions);
}

// Tries each group with the user turned its way, counts the wanted candidates in the group and
// answers whether any candidate was not rejected. The counts are added to what useful_count
// already holds.
bool evaluate_by_direction(unit::unit_t& user, std::vector<direction_group_t>& groups,
                           const info::skillinf_t& record, evaluation_memo_t& memo,
                           effect_evaluation_t evaluation, std::set<std::int32_t>* noted_directions,
                           bool player_first) {
  const std::int32_t facing = user.dir;
  bool any = false;
  std::vector<std::shared_ptr<unit::unit_t>> reordered;
  for (direction_group_t& group : groups) {
    // Turned before any evaluation runs, because the user is passed along and a check may depend
    // on its facing.
    user.dir = group.dir;
    const std::vector<std::shared_ptr<unit::unit_t>>* candidates = &group.hit_units;
    // Sorts a copy, so the group's own order stays as it was. The stable partition keeps the order
    // within both parts: enemy 1, player 1, enemy 2, player 2 becomes player 1, player 2, enemy 1,
    // enemy 2.
    if (player_first && group.hit_units.size() >= 2) {
      reordered = group.hit_units;
      std::stable_partition(reordered.begin(), reordered.end(),
                            [](const std::shared_ptr<unit::unit_t>& unit) {
                              return unit && is_player_unit_for_evaluation(*unit);
                            });
      candidates = &reordered;
    }
    // Tells later candidates how the first accepted one in this group came out: 0 for none yet, 1
    // for wanted, 2 for anything else. It starts afresh for each group.
    std::int32_t running_extra = 0;
    for (const std::shared_ptr<unit::unit_t>& candidate : *candidates) {
      const std::int32_t code = evaluate_memoised(user, candidate, record, memo, evaluation, running_extra);
      if (code == kEvaluationRejected) continue;
      any = true;
      std::int32_t mapped = 2;
      if (code == kEvaluationWanted) {
        ++group.useful_count;
        mapped = 1;
      } else if (code == kEvaluationListed && noted_directions != nullptr) {
        noted_directions->insert(group.dir);
      }
      // The first accepted code sticks: with rejected, indifferent, wanted in turn, the three
      // calls get 0, 0 and 2, and the value stays 2 afterwards.
      if (running_extra == 0) running_extra = mapped;
    }
  }
  // The turning was only for the trial, so the caller gets the user back with its old facing.
  user.dir = facing;
  return any;
}

bool evaluation_adjacent(const unit::unit_t& user, const unit::unit_t& candidate) {
  if (user_on_players_side(user) || is_special_unit(candidate) || candidate_on_enemy_side(candidate))
    return false;
  // This type bit waives the distance but not the side checks above, which come first.
  if (reaches_every_candidate(user)) return true;
  return evaluation_areas_adjacent(user.area, candidate.area);
}

std::int32_t evaluate_combine(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                              std::int32_t extra) {
  return combine_chance(user, candidate, record, extra) ? kEvaluationWanted : kEvaluationIndifferent;
}

// The candidate matters only as a player unit; the answer then rests on the shared bag, and an
// empty bag gives indifferent.
std::int32_t evaluate_forget_item(unit::unit_t&, unit::unit_t& candidate, const info::skillinf_t&,
                                  std::int32_t) {
  if (is_special_unit(candidate) || !is_player_unit_for_evaluation(candidate)) return kEvaluationIndifferent;
  const std::vector<data::item_t>& bag = data::bag_section().records();
  const bool forgettable = std::any_of(bag.begin(), bag.end(), [](const data::item_t& item) {
    // The info test comes first because info_byte reads through it. The mask leaves 0x00, 0x08,
    // 0x10 or 0x18, and the compare accepts the last two, so bit 0x10 decides and 0x08 makes no
    // difference.
    return item.info != nullptr && (unit::info_byte(item.info, 68) & 0x01) == 0 && !is_worn_equipment(item) &&
           item.id != 0 && (item.flags & 0x18) >= 0x10;
  });
  return forgettable ? kEvaluationWanted : kEvaluationIndifferent;
}

std::int32_t evaluate_alert(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&,
                            std::int32_t) {
  return evaluate_floor_raise(floor_alert_running(user), user, candidate);
}

// Looser about items than evaluate_forget_item, since any unworn item with an info record will do,
// but stricter about the candidate, which must be living.
std::int32_t evaluate_drop_items(unit::unit_t&, unit::unit_t& candidate, const info::skillinf_t&,
                                 std::int32_t) {
  if (candidate.get_raw_hp() < 1.0 || is_special_unit(candidate) || !is_player_unit_for_evaluation(candidate))
    return kEvaluationIndifferent;
  const std::vector<data::item_t>& bag = data::bag_section().records();
  const bool droppable = std::any_of(bag.begin(), bag.end(), [](const data::item_t& item) {
    return item.info != nullptr && !is_worn_equipment(item);
  });
  return droppable ? kEvaluationWanted : kEvaluationIndifferent;
}

// The candidate plays no part, so every unit the mask lets through gets the same answer.
std::int32_t evaluate_dealert(unit::unit_t& user, unit::unit_t&, const info::skillinf_t&, std::int32_t) {
  return evaluate_floor_lower(floor_alert_running(user), user);
}

// Makes the same side, reach and area checks as evaluation_adjacent, but without comparing barrier
// traps as the alert and anacoustic evaluations do.
std::int32_t evaluate_loss(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&,
                           std::int32_t) {
  if (floor_loss_running(user) || user_on_players_side(user) || is_special_unit(candidate) ||
      candidate_on_enemy_side(candidate))
    return kEvaluationIndifferent;
  if (reaches_every_candidate(user)) return kEvaluationWanted;
  return evaluation_areas_adjacent(user.area, candidate.area) ? kEvaluationWanted : kEvaluationIndifferent;
}

// Even with this evaluation the record's mask can still reject a candidate, since
// evaluate_memoised applies it first.
std::int32_t evaluate_always_wanted(unit::unit_t&, unit::unit_t&, const info::skillinf_t&, std::int32_t) {
  return kEvaluationWanted;
}

std::int32_t evaluate_anacoustic(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&,
                                 std::int32_t) {
  return evaluate_floor_raise(floor_anacoustic_running(user), user, candidate);
}

// Like evaluate_dealert, this depends on the user's side and the running effect, not on the
// candidate.
std::int32_t evaluate_deanacoustic(unit::unit_t& user, unit::unit_t&, const info::skillinf_t&, std::int32_t) {
  return evaluate_floor_lower(floor_anacoustic_running(user), user);
}

}  // namespace velkor::battle::logic
