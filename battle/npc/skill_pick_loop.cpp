/*
 * Picks and executes one skill for an NPC from the prepared candidate list. Each pass of the loop
 * takes a preferred candidate, rolls its use rate, falls back to a marked attack when nothing
 * preferred is left, then tests usability, searches for an aim and executes. A candidate that
 * fails one of these steps is erased and the loop starts over. The facts read from the unit are
 * shared between passes and thrown away after an execution that returned 0. The first non-zero
 * result ends the loop, after the controller's memory is updated and any chained skills have run.
 */
#include "battle/npc/skill_pick_loop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "battle/core/system.h"
#include "battle/core/turn_memory.h"
#include "battle/core/unit_places.h"
#include "battle/logic/actions/action_order.h"
#include "battle/logic/passives/passive_source.h"
#include "battle/logic/passives/passive_visitors.h"
#include "battle/logic/execution/skill_execution.h"
#include "battle/logic/targets/skill_targets.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/passives/target_passives.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/logic/context/use_context.h"
#include "battle/logic/context/use_flags.h"
#include "battle/logic/movement/warpable.h"
#include "battle/npc/direction_search.h"
#include "battle/npc/direction_filters.h"
#include "battle/npc/relocation_guard.h"
#include "battle/npc/list_filters.h"
#include "battle/npc/npc_passive_visitors.h"
#include "battle/npc/target_filters.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "battle_records/weighted_pick.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::npc {

namespace {

constexpr std::int32_t kAttackEffectKind = 2;
constexpr std::int32_t kRepairEffectKind = 3;

// Waives the warp, usability and fixed-mode tests of step 24 for the unit; a candidate without a
// record is still dropped there.
bool skips_target_checks(const unit::unit_t& unit) { return (unit::info_byte(unit.info, 0x45) & 0x40) != 0; }

using candidate_iterator_t = candidates_t::iterator;

// The candidates' records as `candidate_record` finds them, each looked up once a call: the pick
// loop reads every remaining candidate's record at each pick.
class candidate_records_t {
 public:
  // The key is the skill id, not the list position, so erasing candidates leaves the stored pairs
  // valid. A lookup that found no record is stored too, as a null, and is not repeated.
  const info::skillinf_t* operator()(const info::skill_ref_t& candidate) {
    if (candidate.entry == nullptr) return nullptr;
    const std::int32_t id = candidate.entry->skill_id;
    for (std::size_t at = 0; at < used_; ++at)
      if (found_[at].first == id) return found_[at].second;
    const info::skillinf_t* record = candidate_record(candidate);
    // Once 16 ids are stored, further ones still get the right record but are looked up again at
    // each request.
    if (used_ < found_.size()) found_[used_++] = {id, record};
    return record;
  }

 private:
  std::array<std::pair<std::int32_t, const info::skillinf_t*>, 16> found_{};
  std::size_t used_ = 0;
};

// Step 20: the boss's priority skill, else the first skill the AI prefers for the call.
candidate_iterator_t pick_preferred(skill_choice_t& choice, candidate_records_t& records) {
  // Returns end() when nothing matches, which sends the caller to the marked attack. Within one
  // test the earliest candidate wins, so the order set while building the list decides between
  // equals.
  candidates_t& candidates = choice.candidates;
  const auto first_where = [&candidates, &records](auto&& test) {
    return std::find_if(candidates.begin(), candidates.end(), [&test, &records](const info::skill_ref_t& c) {
      // Entries with id 0 or no record are passed over here, so the tests may take the record by
      // reference.
      const info::skillinf_t* record = records(c);
      return candidate_id(c) != 0 && record != nullptr && test(*record);
    });
  };
  // Comes before the `fixed` branch: a boss with a priority skill gets it in fixed mode as well.
  if (choice.boss) {
    const auto it = first_where([](const info::skillinf_t& r) { return has_boss_priority(r); });
    if (it != candidates.end()) return it;
  }
  if (choice.fixed)
    return first_where([](const info::skillinf_t& r) {
      return has_ai_usable(r) && !is_attack_like(r) && r.effect_kind == kAttackEffectKind;
    });
  // Two full passes rather than one: with a list of [usable, first], the second entry is chosen
  // although the first one also qualifies.
  const auto first =
      first_where([](const info::skillinf_t& r) { return has_ai_first(r) && !is_attack_like(r); });
  if (first != candidates.end()) return first;
  return first_where([](const info::skillinf_t& r) { return has_ai_usable(r) && !is_attack_like(r); });
}

// Passive 93's classes of a skill: A for plain attacks and repair mode 2, B for attacks with
// params[0] bit 1 and repair mode 4.
struct skill_classes_t {
  bool a = false;
  bool b = false;
};
// Reads the effect records stored under the skill's id with bit 0x800000 set. One skill can be in
// both classes or in neither: an attack effect with params[0] = 1 gives A, one with 3 gives B. The
// walk stops once both are set, as nothing more can change.
skill_classes_t classify_skill(const info::skillinf_t& record) {
  skill_classes_t classes;
  for (const info::skillinf_t& effect : info::equal_range_skillinf(record.id | 0x800000)) {
    if (effect.effect_kind == kAttackEffectKind) {
      ((effect.params[0] & 0x02) == 0 ? classes.a : classes.b) = true;
    } else if (effect.effect_kind == kRepairEffectKind) {
      if (effect.params[2] == 2) classes.a = true;
      if (effect.params[2] == 4) classes.b = true;
    }
    if (classes.a && classes.b) break;
  }
  return classes;
}

// What the use-rate roll reads of the unit's passives, asked once for the rolls of one pick loop
// (nothing changes the unit until a skill is executed) or for each roll.
struct roll_passives_t {
  bool passive93 = false;
  bool passive103 = false;
};
roll_passives_t roll_passives(const unit::unit_t& unit) {
  return {unit.has_passive(93), unit.has_passive(103)};
}

// Gives a percentage that scales the use rate. It stays 100 without the passive, for attack-like
// skills, and when no passive record's condition holds.
std::uint32_t passive93_percent(unit::unit_t& unit, const info::skillinf_t& record, bool passive93) {
  std::uint32_t percent = 100;
  if (!passive93 || is_attack_like(record)) return percent;
  const skill_classes_t classes = classify_skill(record);
  logic::passive_source_t source;
  source.unit = &unit;
  bool first = true;
  for (const auto& [passive, count] : logic::count_unit_passives(source, 93)) {
    const std::int32_t condition = logic::passive_value(*passive, 1);
    // Condition 0 applies unconditionally; another value counts only while the unit has that
    // condition.
    if (condition != 0 && !unit.has_condition(condition)) continue;
    // The first record that applies drops the default to 0, and from there the largest value wins.
    // Two records giving 30 and 50 for the skill's class yield 50, not 80; a record giving 0 alone
    // makes the chance 0.
    if (first) percent = 0;
    first = false;
    const auto raise = [&percent](std::int32_t value) {
      percent = std::max(percent, static_cast<std::uint32_t>(value));
    };
    if (classes.a) raise(logic::passive_value(*passive, 2));
    if (classes.b) raise(logic::passive_value(*passive, 3));
    if (!classes.a && !classes.b) raise(logic::passive_value(*passive, 4));
  }
  return percent;
}

}  // namespace

// Handed out as a mutable reference to one shared object, and the pick loop fetches it for each
// execution, so replacing its value redirects later executions.
skill_executor_t& npc_skill_executor() {
  static skill_executor_t executor = [](skill_execution_t& call) {
    return logic::execute_skill(call.orders, call.action, call.unit, call.turned, call.context,
                                call.pre_use_flags, call.forced, call.mode_two, nullptr, &call.use_flags,
                                call.evaluation_cache, nullptr, call.fixed_targets, call.warping,
                                call.filter_116, call.filter_130);
  };
  return executor;
}

namespace {

// Builds the chance in a fixed order: rate, passive 103, boss bonus, doubling, passive 93. With
// rate 30, a passive 103 record of count 2 and value 0.1, the doubling and 50 percent from passive
// 93: 0.3 + 0.2 = 0.5, then 1.0, then 0.5. A forced or boss priority skill succeeds before
// anything is drawn, leaving the generator copy where it was.
bool roll_with(skill_choice_t& choice, const info::skill_ref_t& candidate, const info::skillinf_t& record,
               const roll_passives_t& passives) {
  unit::unit_t& unit = choice.unit;
  const std::int32_t id = candidate_id(candidate);
  if (id == choice.forced || (choice.boss && has_boss_priority(record))) return true;

  // 1. and 2.
  double adjusted = (candidate.entry != nullptr ? candidate.entry->rate : 0.0f) / 100.0;
  if (passives.passive103) {
    logic::passive_source_t source;
    source.unit = &unit;
    for (const auto& [passive, count] : logic::count_unit_passives(source, 103))
      if (logic::passive_value(*passive, 1) == id)
        adjusted += static_cast<float>(count) * logic::passive_real(*passive, 1);
  }
  // 3.
  const system_t* world = unit.owner;
  // Adds 0.25 but does not lift the chance past 0.75, and a chance already above that is kept: 0.4
  // becomes 0.65, 0.6 becomes 0.75, 0.9 stays 0.9.
  if (choice.boss && world != nullptr && world->turn.turn_count <= 2 && unit.test_passive_27() != 0 &&
      choice.ai->mark != 0)
    adjusted = std::min(adjusted + 0.25, std::max(adjusted, 0.75));
  // 4.
  if (logic::hug_linked(unit) && (record.flags_87 & 0x10) != 0) adjusted *= 2.0;
  // 5. and 6.
  const double p = passive93_percent(unit, record, passives.passive93) * adjusted / 100.0;
  // 7.
  if (choice.boss && p > 0.0 && p < 1.0) {
    // The draw memory belongs to the controller and outlives this call, so it is created at the
    // first boss roll that needs it. Chances of 0 or less and 1 or more skip this branch, so both
    // weights pushed below are positive.
    if (!choice.ai->rate_draw) choice.ai->rate_draw = std::make_unique<choice_memory_t>();
    std::vector<weighted_tag_t> entries;
    push_weight(entries, p, true);
    push_weight(entries, 1.0 - p, false);
    return pick(*choice.ai->rate_draw, choice.search_copy, entries, 0) == 1;
  }
  return choice.search_copy.test_probability(p);
}

}  // namespace

bool roll_use_rate(skill_choice_t& choice, const info::skill_ref_t& candidate,
                   const info::skillinf_t& record) {
  const std::int32_t id = candidate_id(candidate);
  // Tested here as well as in `roll_with`, so that a sure skill does not cost the passive queries.
  if (id == choice.forced || (choice.boss && has_boss_priority(record))) return true;
  return roll_with(choice, candidate, record, roll_passives(choice.unit));
}

// Returns the first used skill's result, or 0 when nothing was used. Every `continue` follows an
// erase, so the list shrinks and the loop ends.
std::int32_t run_skill_pick_loop(skill_choice_t& choice) {
  unit::unit_t& unit = choice.unit;
  // The statuses and the target choice of every NPC's every turn take their nodes from the pool.
  evaluation_cache_t cache(turn_pool(unit.owner));
  target_choice_t targets(turn_pool(unit.owner));
  targets.unit = &unit;
  targets.random_dir = choice.random_dir;
  targets.blind = unit.get_vision().see_all;
  // Nobody moves from one skill's aim to the next until a skill is used: the units' areas are
  // taken once for all of them.
  std::optional<unit_places_run_t> places;
  candidate_records_t records;
  // What the usability test and the rolls read of the unit alone, taken again after an execution.
  std::optional<logic::usability_facts_t> usability;
  std::optional<roll_passives_t> roll_facts;

  while (!choice.candidates.empty()) {
    // 20. to 23.
    candidate_iterator_t it = pick_preferred(choice, records);
    if (it != choice.candidates.end()) {
      const info::skillinf_t* record = records(*it);
      const bool sure = candidate_id(*it) == choice.forced || (choice.boss && has_boss_priority(*record));
      if (!sure && !roll_with(choice, *it, *record,
                              roll_facts ? *roll_facts : roll_facts.emplace(roll_passives(unit)))) {
        choice.candidates.erase(it);
        continue;
      }
      // The candidate is set aside for this pass, not erased. If the marked attack then fails and
      // is removed, the same candidate can be picked and rolled again.
      if (!choice.fixed && (record->flags_80 & 0x10) != 0 && logic::find_plain_foe_near(unit, 8))
        it = choice.candidates.end();
    }
    if (it == choice.candidates.end()) {
      it = find_marked_attack(choice.candidates);
      // Candidates may remain in the list here, but none of them is preferred or a marked attack,
      // so the call ends unused.
      if (it == choice.candidates.end()) return 0;
    }

    // 24.
    const info::skillinf_t* rec = records(*it);
    const bool waived =
        skips_target_checks(unit) || (choice.boss && rec != nullptr && has_boss_priority(*rec));
    // The null test must stay first, since the later operands dereference the record.
    if (rec == nullptr ||
        (!waived &&
         (!choice.warp.may_use_skill(unit, *rec) ||
          !logic::skill_usable_with(usability ? *usability : usability.emplace(logic::usability_facts(unit)),
                                    unit, *rec) ||
          (choice.fixed && rec->effect_kind != kAttackEffectKind)))) {
      choice.candidates.erase(it);
      continue;
    }

    // 25. to 32.
    if (!places) places.emplace(unit.owner, unit, kAimNearReach);
    const aim_t aim = aim_skill(choice, *rec, cache, targets);
    if (aim.dir == -1) {
      choice.candidates.erase(it);
      continue;
    }

    // 34.
    places.reset();
    release_relocation(choice.relocation);
    // Must be computed before the facing is overwritten on the next line. The loop does not
    // restore the old facing when the execution returns 0, so the next candidate is compared with
    // the new one.
    const std::uint8_t turned = unit.dir != aim.dir ? 1 : 0;
    unit.dir = aim.dir;

    // 35. to 37.
    logic::use_context_t context(rec, 0, aim.main_target, 0);
    // Looked up before the execution because the call has to say whether another skill follows.
    const info::skillinf_t* next = is_chained(*rec) ? next_chained_skill(*rec, unit) : nullptr;
    std::shared_ptr<logic::skill_targets_t> fixed_targets;
    if (aim.locked) fixed_targets = locked_targets(aim.locked);
    // In the byte built from `next`, 0x01 marks the opening skill and 0x02 the last one. A lone
    // skill passes 0x03; a chain of three passes 0x01, 0x00 and 0x02.
    skill_execution_t call{choice.orders,
                           choice.action,
                           unit,
                           turned,
                           context,
                           nullptr,
                           ((rec->flags_87 & 0x40) != 0 || choice.fixed) ? 1 : 0,
                           choice.mode == 2 ? 1 : 0,
                           static_cast<std::uint8_t>(0x01 | (next == nullptr ? 0x02 : 0x00)),
                           &cache,
                           fixed_targets,
                           choice.warping,
                           aim.p116 ? 1 : -1,
                           aim.p130 ? 1 : -1};
    const std::int32_t result = npc_skill_executor()(call);
    if (result == 0) {
      // The execution may have changed the unit: what was read of it is read again.
      usability.reset();
      roll_facts.reset();
      targets.answers.taken = false;
      targets.keys_memo.taken = false;
      choice.candidates.erase(it);
      continue;
    }

    // 38.
    const bool forgotten =
        is_attack_like(*rec) || is_unmemorized(*rec) || (!choice.boss && has_ai_usable(*rec));
    // Written only after a non-zero result, so failed attempts leave the memory as it was. A used
    // skill that is not to be remembered clears it to 0 rather than keeping the older id.
    choice.ai->last_skill = forgotten ? 0 : rec->id;

    // 39. The chained skills' results do not count.
    while (next != nullptr && unit.get_raw_hp() >= 1.0) {
      const info::skillinf_t* chained = next;
      // Advanced before the execution so that the last link can carry 0x02. Chained skills get no
      // roll, usability test or aim here; they reuse the opening skill's locked targets, if there
      // are some.
      next = next_chained_skill(*chained, unit);
      logic::use_context_t chained_context(chained, 0, {}, 0);
      const logic::use_flags_t pre_use = logic::roll_use_flags(unit, chained_context);
      skill_execution_t chained_call{choice.orders,
                                     choice.action,
                                     unit,
                                     0,
                                     chained_context,
                                     &pre_use,
                                     (chained->flags_87 & 0x40) != 0 ? 1 : 0,
                                     0,
                                     static_cast<std::uint8_t>(next == nullptr ? 0x02 : 0x00),
                                     &cache,
                                     fixed_targets,
                                     nullptr,
                                     0,
                                     0};
      npc_skill_executor()(chained_call);
    }

    // 40.
    choice.ai->skill_rng.discard(1);
    // The rolls above drew from a copy, so the controller's own generators move one step per used
    // skill, however many candidates were tried.
    choice.ai->search_rng.discard(1);
    return result;
  }
  return 0;
}

}  // namespace velkor::battle::npc
