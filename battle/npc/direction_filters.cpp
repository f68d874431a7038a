/*
 * Narrows the results of aiming a skill in several directions to those that hit a preferred kind
 * of unit, and picks the unit each kept direction is meant for. The prefer functions pass a
 * chooser to keep_preferred, which moves the kept results to the front, records their main targets
 * by direction and returns their number. Among several allies, enemies or useful hits,
 * pick_main_target decides by distance or by the unit's own random numbers. The excluded list must
 * be sorted before a filter searches it, and the memo fields carry answers about the skill from
 * call to call.
 */
#include "battle/npc/direction_filters.h"

#include <algorithm>
#include <functional>

#include "battle/core/system.h"
#include "battle/core/turn_memory.h"
#include "battle/logic/actions/execution_helpers.h"
#include "battle/logic/targets/range_placement.h"
#include "battle/logic/context/target_entry.h"
#include "battle/npc/target_filters.h"
#include "battle/stratum/grid_distance.h"
#include "battle/turn/unit_roles.h"
#include "battle/unit/controllers.h"
#include "battle/unit/player.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::npc {
namespace {

constexpr std::int32_t kConditionEffectKind = 4;
constexpr std::int32_t kChainEffectKind = 50;

// The unit a result is kept for, or none.
using hit_chooser_t = std::function<std::shared_ptr<unit::unit_t>(const direction_result_t&)>;

// The results are narrowed in place, so that the hit lists keep their room for the next aim.
std::size_t keep_preferred(target_choice_t& choice, direction_results_t& results, const hit_chooser_t& choose) {
  // Each filter discards the targets of the one before it, so the map matches the latest filter
  // only.
  choice.main_targets.clear();
  std::size_t kept = 0;
  for (std::size_t at = 0; at < results.size(); ++at) {
    std::shared_ptr<unit::unit_t> chosen = choose(results[at]);
    if (!chosen) continue;
    choice.main_targets[results[at].dir] = chosen;
    // Kept results stay in their order, while rejected ones are swapped behind them: keeping 1 and
    // 3 of 0, 1, 2, 3 gives 1, 3, 2, 0. Only the first `kept` entries are valid choices. When
    // nothing is kept the list is unchanged, so another filter can be tried on it.
    if (kept != at) std::swap(results[kept], results[at]);
    ++kept;
  }
  return kept;
}

// The first hit that is `wanted`, not excluded and useful.
std::shared_ptr<unit::unit_t> hit_if_wanted(target_choice_t& choice, const direction_result_t& result,
                                            const std::shared_ptr<unit::unit_t>& wanted) {
  if (!wanted || is_excluded(choice, wanted.get())) return nullptr;
  for (const std::shared_ptr<unit::unit_t>& hit : result.hit_units) {
    if (hit == wanted && useful_on(choice.usefulness, hit)) return hit;
  }
  return nullptr;
}

// The main target among the hits that pass the test; none when none does.
std::shared_ptr<unit::unit_t> pick_among(
    target_choice_t& choice, const direction_result_t& result,
    const std::function<bool(const std::shared_ptr<unit::unit_t>&)>& test) {
  // The list is borrowed from the turn memory and appended to without clearing, so it has to
  // arrive empty.
  const auto group = turn_memory_of(choice.unit != nullptr ? choice.unit->owner : nullptr).unit_lists.lend();
  std::copy_if(result.hit_units.begin(), result.hit_units.end(), std::back_inserter(*group), test);
  return group->empty() ? nullptr : pick_main_target(choice, *group);
}

std::int32_t species_number(const unit::unit_t& unit) {
  std::int32_t id = unit::info_int(unit.info, 0);
  // Ids from 300 up share species with those 200 lower: 312 becomes 112 and then 11, the same as
  // 112 or 115.
  if (id >= 300) id -= 200;
  return id / 10;
}

// Null when the unit's controller is not an ai_t; the callers then choose without random numbers.
logic::ai_t* chooser_ai(unit::unit_t& unit) { return dynamic_cast<logic::ai_t*>(&unit.get_controller()); }

}  // namespace

// The first effect whose evaluation succeeds decides, even if its answer is "not useful". If none
// does, or the context is incomplete, any existing target counts as useful. With the context
// disabled everything passes, even a null target.
bool useful_on(const usefulness_t& context, const std::shared_ptr<unit::unit_t>& target) {
  if (!context.enabled) return true;
  if (context.unit != nullptr && context.effects != nullptr && context.cache != nullptr) {
    for (const info::skillinf_t* effect : *context.effects) {
      if (effect == nullptr) continue;
      evaluation_entry_t entry{target, false};
      if (evaluate_effect_on_target(*context.unit, entry, *effect, (*context.cache)[effect], nullptr))
        return entry.useful;
    }
  }
  return target != nullptr;
}

// Stricter than useful_on: it ignores the enabled switch, an incomplete context means no, and a
// single useful effect is enough. If the first effect evaluates as not useful and the second as
// useful, this returns true where an enabled useful_on returns false.
bool some_effect_useful_on(const usefulness_t& context, const std::shared_ptr<unit::unit_t>& target) {
  if (context.unit == nullptr || context.effects == nullptr || context.cache == nullptr) return false;
  return std::any_of(context.effects->begin(), context.effects->end(), [&](const info::skillinf_t* effect) {
    if (effect == nullptr) return false;
    evaluation_entry_t entry{target, false};
    evaluate_effect_on_target(*context.unit, entry, *effect, (*context.cache)[effect], nullptr);
    return entry.useful;
  });
}

// std::less orders unrelated pointers consistently, which a plain < does not guarantee.
// is_excluded searches with the same ordering, so this must run again after the list is changed.
void sort_exclusions(std::vector<const unit::unit_t*>& excluded) {
  std::sort(excluded.begin(), excluded.end(), std::less<const unit::unit_t*>());
}

bool is_excluded(const target_choice_t& choice, const unit::unit_t* target) {
  return std::binary_search(choice.excluded.begin(), choice.excluded.end(), target,
                            std::less<const unit::unit_t*>());
}

// Like prefer_enemy_hits and prefer_useful_hits, this filter does not consult the excluded list.
std::size_t prefer_player_hits(target_choice_t& choice, direction_results_t& results) {
  std::shared_ptr<unit::unit_t> player;
  if (choice.unit != nullptr && choice.unit->owner != nullptr) player = choice.unit->owner->get_player();
  if (!player) {
    // The early return clears the targets itself, as keep_preferred would have, so none remain
    // from an earlier filter.
    choice.main_targets.clear();
    return 0;
  }
  return keep_preferred(choice, results,
                        [&](const direction_result_t& result) -> std::shared_ptr<unit::unit_t> {
                          for (const std::shared_ptr<unit::unit_t>& hit : result.hit_units) {
                            if (hit == player && useful_on(choice.usefulness, hit)) return hit;
                          }
                          return nullptr;
                        });
}

// Takes the first boss in hit order that passes; neither distance nor chance plays a part.
std::size_t prefer_boss_hits(target_choice_t& choice, direction_results_t& results) {
  return keep_preferred(
      choice, results, [&](const direction_result_t& result) -> std::shared_ptr<unit::unit_t> {
        for (const std::shared_ptr<unit::unit_t>& hit : result.hit_units) {
          if (hit && is_boss(*hit) && !is_excluded(choice, hit.get()) && useful_on(choice.usefulness, hit))
            return hit;
        }
        return nullptr;
      });
}

std::size_t prefer_target_hits(target_choice_t& choice, direction_results_t& results) {
  if (choice.unit == nullptr) {
    choice.main_targets.clear();
    return 0;
  }
  const std::shared_ptr<unit::unit_t> reference = target_reference_unit(*choice.unit);
  const std::size_t kept = keep_preferred(choice, results, [&](const direction_result_t& result) {
    return hit_if_wanted(choice, result, reference);
  });
  // The hug partner is tried only when the reference unit was hit in no direction. The first pass
  // then kept nothing, so the second still sees the full list. A missing partner simply keeps
  // nothing.
  if (kept != 0) return kept;
  const std::shared_ptr<unit::unit_t> partner =
      choice.unit->hug ? unit::get_hug_partner(*choice.unit->hug) : nullptr;
  return keep_preferred(choice, results, [&](const direction_result_t& result) {
    return hit_if_wanted(choice, result, partner);
  });
}

std::size_t prefer_nearest_ally_hits(target_choice_t& choice, direction_results_t& results) {
  if (choice.unit == nullptr || choice.unit->owner == nullptr || !choice.unit->owner->any_companion(true)) {
    choice.main_targets.clear();
    return 0;
  }
  const grid_rect_t from = choice.unit->area;
  return keep_preferred(choice, results,
                        [&](const direction_result_t& result) -> std::shared_ptr<unit::unit_t> {
                          const auto lent = turn_memory_of(choice.unit->owner).unit_lists.lend();
                          unit_list_t& group = *lent;
                          std::int32_t distance = 0;
                          for (const std::shared_ptr<unit::unit_t>& hit : result.hit_units) {
                            if (!hit || !turn::is_companion_role(*hit) || is_excluded(choice, hit.get()) ||
                                !useful_on(choice.usefulness, hit))
                              continue;
                            const std::int32_t to_hit = area_distance(from, hit->area);
                            // The first hit accepted sets the distance, and later hits join only
                            // if they are exactly as far away. Distances 2, 3, 2 leave the first
                            // and third for pick_main_target.
                            if (group.empty()) distance = to_hit;
                            if (to_hit == distance) group.push_back(hit);
                          }
                          return group.empty() ? nullptr : pick_main_target(choice, group);
                        });
}

std::size_t prefer_enemy_hits(target_choice_t& choice, direction_results_t& results) {
  return keep_preferred(choice, results, [&](const direction_result_t& result) {
    return pick_among(choice, result, [&](const std::shared_ptr<unit::unit_t>& hit) {
      return hit && logic::side_byte_b(*hit) != 0 && some_effect_useful_on(choice.usefulness, hit);
    });
  });
}

std::size_t prefer_useful_hits(target_choice_t& choice, direction_results_t& results) {
  return keep_preferred(choice, results, [&](const direction_result_t& result) {
    return pick_among(choice, result, [&](const std::shared_ptr<unit::unit_t>& hit) {
      // The acting unit itself never counts as a useful hit here, even when its skill covers it.
      return hit && hit.get() != choice.unit && some_effect_useful_on(choice.usefulness, hit);
    });
  });
}

bool main_target_check(target_choice_t& choice) {
  // Worked out once per choice. Changing the unit or the skill afterwards needs the memo set back
  // to unknown, or the old answer stays. A missing unit, skill or range counts as no.
  if (choice.main_target_memo == kMemoUnknown) {
    bool aims_at_one = false;
    if (choice.unit != nullptr && choice.skill != nullptr) {
      const logic::rangeinf_t* range =
          logic::range_cells({choice.skill->attack_id, {}, false}, choice.unit->size);
      aims_at_one = range != nullptr && (range->flags & logic::kRangeUnitPick) != 0;
    }
    choice.main_target_memo = aims_at_one ? kMemoYes : kMemoNo;
  }
  return choice.main_target_memo == kMemoYes;
}

bool species_test(target_choice_t& choice) {
  if (choice.species_memo == kMemoUnknown) {
    bool spared = false;
    if (choice.skill != nullptr) {
      for (const info::skillinf_t& effect : skill_effect_range(*choice.skill)) {
        if (effect.effect_kind != kConditionEffectKind) continue;
        const info::conditioninf_t* condition = info::find_conditioninf(effect.params[0]);
        // The signed cast tests the top bit of the low byte: 0x80 becomes -128 and matches, 0x7F
        // does not. One such condition among the skill's effects settles the answer, which is then
        // kept for this choice.
        if (condition != nullptr && static_cast<std::int8_t>(condition->flags_50) < 0) {
          spared = true;
          break;
        }
      }
    }
    choice.species_memo = spared ? kMemoYes : kMemoNo;
  }
  return choice.species_memo == kMemoYes;
}

std::shared_ptr<unit::unit_t> pick_main_target(target_choice_t& choice, const unit_list_t& hit_units) {
  if (hit_units.empty()) return nullptr;
  // A lone hit is returned without drawing a random number, whatever its species.
  if (hit_units.size() == 1) return hit_units.front();
  if (choice.random_dir || choice.blind || choice.unit == nullptr)
    return pick_main_target_near(choice, hit_units, true);
  const std::int32_t own = species_number(*choice.unit);
  unit_list_t others;
  bool kin_hit = false;
  for (const std::shared_ptr<unit::unit_t>& hit : hit_units) {
    if (!hit) continue;
    if (species_number(*hit) != own)
      others.push_back(hit);
    else
      kin_hit = true;
  }
  // Units of the same species are spared only if others were hit too and the skill carries the
  // marked condition. A unit of species 11 that hits 11 and 14 then chooses among the 14s; if it
  // hits only its own kind, the full list is used. species_test comes last, so the effects are
  // scanned only when the answer matters.
  if (!others.empty() && kin_hit && species_test(choice)) return pick_main_target_near(choice, others, true);
  return pick_main_target_near(choice, hit_units, true);
}

std::shared_ptr<unit::unit_t> pick_main_target_near(target_choice_t& choice, const unit_list_t& hit_units,
                                                    bool flag) {
  if (hit_units.empty() || choice.unit == nullptr) return nullptr;
  unit::unit_t& unit = *choice.unit;
  // Companions, and units whose skill range picks a single unit, aim at the nearest hit; the
  // others go on to the random choice.
  if (flag && (turn::is_companion_role(unit) || main_target_check(choice))) {
    const std::shared_ptr<unit::unit_t>* nearest = nullptr;
    float best = 0.0f;
    for (const std::shared_ptr<unit::unit_t>& hit : hit_units) {
      if (!hit) continue;
      const float distance = logic::centre_distance_sq(unit.area, *hit);
      // The strict comparison keeps the earlier of two equally near hits.
      if (nearest == nullptr || distance < best) {
        nearest = &hit;
        best = distance;
      }
    }
    // If the nearest hit is the acting unit itself, the choice falls through to the random pick
    // over the whole list.
    if (nearest != nullptr && nearest->get() != &unit) return *nearest;
  }
  logic::ai_t* ai = chooser_ai(unit);
  // Without an ai_t there is no generator to draw from, so the first hit is taken.
  if (ai == nullptr) return hit_units.front();
  return hit_units[ai->spare_rng.next() % hit_units.size()];
}

// Finds the skill that follows this one through its first chain effect, whose first two parameters
// name up to two candidates. Returns null when there is no chain effect or when neither candidate
// is found.
const info::skillinf_t* next_chained_skill(const info::skillinf_t& skill, unit::unit_t& unit) {
  const std::span<const info::skillinf_t> effects = skill_effect_range(skill);
  const auto chain = std::find_if(effects.begin(), effects.end(), [](const info::skillinf_t& effect) {
    return effect.effect_kind == kChainEffectKind;
  });
  if (chain == effects.end()) return nullptr;
  const std::int32_t chained_id = chain->params[0];
  // A first parameter naming the skill itself ends the chain, even if a second candidate is given.
  if (chained_id == skill.id) return nullptr;
  const info::skillinf_t* first = info::find_skillinf(chained_id);
  // Zero means that there is no second candidate, so it is not looked up.
  const std::int32_t second_id = chain->params[1];
  const info::skillinf_t* second = second_id != 0 ? info::find_skillinf(second_id) : nullptr;
  if (second == nullptr) return first;
  if (first == nullptr) return second;
  logic::ai_t* ai = chooser_ai(unit);
  if (ai == nullptr) return first;
  // The draw happens only when both candidates exist, with even odds for each; a single candidate
  // uses up no random number.
  return ai->skill_rng.test_probability(0.5) ? second : first;
}

void push_weight(std::vector<weighted_tag_t>& table, double weight, bool flag) {
  table.push_back({weight, static_cast<std::uint8_t>(flag ? 1 : 0)});
}

}  // namespace velkor::battle::npc
