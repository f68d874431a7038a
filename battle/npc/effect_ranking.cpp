/*
 * Weighs a skill's effect records against the units it would hit, and picks the best target from a
 * list. The records come from one id range of the skill table, and each must pass
 * `evaluated_effect` before the evaluation for its kind runs, over the tried directions or on one
 * entry. Statuses gather in the caller's cache by effect record, so directions and candidates can
 * share them. `pick_best_target` works apart from this: it reduces each unit to three keys and
 * compares those in turn.
 */
#include "battle/npc/effect_ranking.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "battle/logic/execution/effect_evaluations.h"
#include "battle/logic/context/target_entry.h"
#include "battle/stratum/grid_distance.h"
#include "battle/unit/object.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::npc {
namespace {

constexpr std::int32_t kEffectRecordIdBit = 0x800000;
constexpr std::int32_t kStealEffectKind = 37;
constexpr std::uint8_t kSideBossBit = 0x02;
constexpr std::uint8_t kAiEvaluatedBit = 0x10;
constexpr std::uint8_t kAiIgnoredBit = 0x20;

// The ranking keys of one candidate; lower is better for each.
struct ranking_keys_t {
  std::int32_t rank;
  bool off_direction;
  std::int32_t distance;
};

// A null unit gets the worst value of each key, and `useful` is not called for it. Without a
// `useful` test all units share rank 1, so direction and distance decide.
ranking_keys_t ranking_keys(const std::shared_ptr<unit::unit_t>& unit, const target_ranking_t& ranking) {
  if (!unit) return {1, true, std::numeric_limits<std::int32_t>::max()};
  const bool useful = ranking.useful && ranking.useful(unit);
  return {useful ? -1 : 1, direction_to_area(ranking.point, unit->area) != ranking.dir,
          area_distance(ranking.area, unit->area)};
}

bool ranks_better(const ranking_keys_t& candidate, const ranking_keys_t& best) {
  if (candidate.rank != best.rank) return candidate.rank < best.rank;
  // Reached with unequal flags, so the candidate wins exactly when it is the one in the wanted
  // direction.
  if (candidate.off_direction != best.off_direction) return !candidate.off_direction;
  return candidate.distance < best.distance;
}

}  // namespace

bool is_boss(const unit::unit_t& unit) { return (logic::side_byte_b(unit) & kSideBossBit) != 0; }

void skill_effect_records_into(effect_records_t& out, const info::skillinf_t& skill) {
  out.clear();
  for (const info::skillinf_t& effect : skill_effect_range(skill)) out.push_back(&effect);
}

std::span<const info::skillinf_t> skill_effect_range(const info::skillinf_t& skill) {
  return info::equal_range_skillinf(skill.id | kEffectRecordIdBit);
}

std::int32_t angle_to_direction(float angle) { return angle_to_dir(angle); }

std::int32_t vector_direction(double dx, double dy) {
  // atan2 answers 0 for the zero vector, which would pass for a real direction, so it is caught
  // first.
  if (dx == 0.0 && dy == 0.0) return -1;
  // The quarter turn moves zero from right to up, with y growing downwards: (0, -1) gives -90 + 90
  // = 0 degrees, and (1, 0) gives 90, a quarter clockwise.
  return angle_to_direction(static_cast<float>(std::atan2(dy, dx) + std::numbers::pi / 2.0));
}

std::int32_t direction_to_area(float_point_t from, const grid_rect_t& area) {
  const float_point_t centre = rect_center(area);
  return vector_direction(centre.x - from.x, centre.z - from.z);
}

bool evaluated_effect(const info::skillinf_t& effect) {
  // The ignored bit outweighs the evaluated one; a record with neither bit is left out too.
  if ((effect.flags_86 & kAiIgnoredBit) != 0 || (effect.flags_85 & kAiEvaluatedBit) == 0) return false;
  return logic::evaluation_for_kind(effect.effect_kind) != nullptr;
}

bool evaluate_skill_effects(unit::unit_t& unit, direction_results_t& results,
                            const effect_records_t& effects, evaluation_cache_t& cache) {
  bool any = false;
  std::set<std::int32_t> disqualified;
  for (const info::skillinf_t* effect : effects) {
    if (effect == nullptr) continue;
    if (evaluate_effect_on_results(unit, results, *effect, cache[effect], disqualified)) any = true;
  }
  // Counts are zeroed after the last effect, since a later effect could otherwise raise the count
  // of a direction that an earlier one ruled out.
  for (const std::int32_t dir : disqualified) {
    for (direction_result_t& result : results) {
      if (result.dir == dir) result.useful_count = 0;
    }
  }
  return any;
}

bool evaluate_effect_on_results(unit::unit_t& unit, direction_results_t& results,
                                const info::skillinf_t& effect, unit_cache_t& unit_cache,
                                std::set<std::int32_t>& disqualified) {
  if (!evaluated_effect(effect)) return false;
  const bool steal_order = effect.effect_kind == kStealEffectKind && is_boss(unit);
  return logic::evaluate_by_direction(unit, results, effect, unit_cache,
                                      logic::evaluation_for_kind(effect.effect_kind), &disqualified,
                                      steal_order);
}

bool evaluate_effect_on_target(unit::unit_t& unit, evaluation_entry_t& entry, const info::skillinf_t& effect,
                               unit_cache_t& unit_cache, std::set<std::int32_t>* disqualified) {
  if (!evaluated_effect(effect)) return false;
  return logic::evaluate_candidate(unit, entry, effect, unit_cache,
                                   logic::evaluation_for_kind(effect.effect_kind), disqualified);
}

unit_list_t::const_iterator pick_best_target(unit_list_t::const_iterator first,
                                             unit_list_t::const_iterator last,
                                             const target_ranking_t& ranking) {
  if (first == last) return last;
  unit_list_t::const_iterator best = first;
  ranking_keys_t best_keys = ranking_keys(*first, ranking);
  for (auto it = std::next(first); it != last; ++it) {
    const ranking_keys_t keys = ranking_keys(*it, ranking);
    // The test is strict, so a later equal does not replace the best. Its keys are kept beside it,
    // which runs `useful` once per unit.
    if (ranks_better(keys, best_keys)) {
      best = it;
      best_keys = keys;
    }
  }
  return best;
}

}  // namespace velkor::battle::npc
