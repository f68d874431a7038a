/*
 * Gathers the skills that a unit's passives rule out now, then applies them to skill candidates or
 * reaction passives. Each rule adds ids to one of two sets: outright ids always go, while
 * once-used ids depend on the NPC controller's memory of used skills. Collecting can itself draw
 * rolls and store them in the controller, so it is not a pure query. The callbacks return false so
 * that the walk reaches every record of the kind.
 */
#include "battle/logic/passives/passive_filter.h"

#include <algorithm>

#include "battle/core/unit_kinds.h"
#include "battle/logic/passives/passive_visitors.h"
#include "battle/logic/passives/target_passives.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "data/sections/reserves.h"

namespace velkor::battle::logic {

namespace {

// This bit lies above the low byte of the type, which is read separately when hits are judged.
constexpr std::int32_t kBossBit = 0x200;

// The kind is checked before the static cast, which would be invalid on any other unit. Callers
// must handle null.
ai_t* npc_controller(unit::unit_t& unit) {
  return is_npc_kind(unit) ? static_cast<unit::npc_unit_t&>(unit).get_ai() : nullptr;
}

bool reservation_exists(std::int32_t id) {
  for (const auto& [kind, record] : data::reserves().records)
    if (record != nullptr && record->id == id) return true;
  return false;
}

// Passive 87: by whether the unit has the condition, outright or once used.
void exclude_by_condition(const unit::unit_t& unit, skill_exclusions_t& out) {
  unit.each_passive(87, [&](const info::passiveinf_t& record) {
    const bool has = unit.has_condition(passive_value(record, 1));
    const bool wanted = passive_value(record, 3) != 0;
    // The skill is excluded when the two agree: p3 set and the condition held, or p3 zero and the
    // condition missing.
    if (wanted == has)
      (passive_value(record, 4) != 0 ? out.outright : out.once_used).insert(passive_value(record, 2));
    return false;
  });
}

// Passive 117: only inside the HP band (r1, r2].
void exclude_by_hp_ratio(const unit::unit_t& unit, skill_exclusions_t& out) {
  const double max_hp = unit.get_max_hp();
  const double ratio = unit.cap_by_hp(max_hp) / max_hp;
  unit.each_passive(117, [&](const info::passiveinf_t& record) {
    // With a band of 0.25 to 0.5, a ratio of 0.5 keeps the skill and 0.25 excludes it. Because the
    // whole test is negated, a ratio that is not a number also excludes.
    if (!(ratio > passive_real(record, 1) && ratio <= passive_real(record, 2)))
      out.outright.insert(passive_value(record, 1));
    return false;
  });
}

// Passive 162: only while a reservation of the id exists (p3 set) or none does.
void exclude_by_reservation(const unit::unit_t& unit, skill_exclusions_t& out) {
  unit.each_passive(162, [&](const info::passiveinf_t& record) {
    // Unequal sides exclude: p3 set with no such reservation, or p3 zero while one exists.
    if (reservation_exists(passive_value(record, 2)) != (passive_value(record, 3) != 0))
      out.outright.insert(passive_value(record, 1));
    return false;
  });
}

// Passive 165: only with the condition (p3 set) or only without it.
void exclude_by_boss_condition(const unit::unit_t& unit, skill_exclusions_t& out) {
  unit.each_passive(165, [&](const info::passiveinf_t& record) {
    if (unit.has_condition(passive_value(record, 2)) != (passive_value(record, 3) != 0))
      out.outright.insert(passive_value(record, 1));
    return false;
  });
}

// Passive 122: directly while the hits it watches are clear, else by a roll kept per skill for
// the turn.
void exclude_by_hits(const unit::unit_t& unit, ai_t& controller, skill_exclusions_t& out) {
  unit.each_passive(122, [&](const info::passiveinf_t& record) {
    const std::int32_t skill = passive_value(record, 1);
    const std::uint32_t hits = controller.hit_flags;
    bool applies;
    // The type's low byte picks the hits watched. With flags 0x0100, a nonzero low byte leads to
    // the roll and a zero one applies directly. With 0x02 and a zero low byte, p3 set looks at bit
    // 0 only and applies directly, while p3 zero sees the whole byte and rolls.
    if ((unit.type & 0xFF) != 0) {
      applies = ((hits >> 8) & 0xFF) == 0;
    } else if (passive_value(record, 3) != 0) {
      applies = (hits & 0x01) == 0;
    } else {
      applies = (hits & 0xFF) == 0;
    }
    if (!applies) {
      const float chance = passive_real(record, 1);
      // Leaving here stores nothing, so another record for the same skill can still make the roll.
      if (chance <= 0.0F) return false;
      auto stored = controller.turn_pairs.find(skill);
      if (stored == controller.turn_pairs.end()) {
        // A chance of 1 or more succeeds without drawing, which leaves the generator's sequence
        // untouched. A chance of 0.3 succeeds on a draw of 0.25 and fails on 0.3.
        const bool rolled = chance >= 1.0F || chance > controller.skill_rng.canonical_real();
        stored = controller.turn_pairs.emplace(skill, rolled ? 1 : 0).first;
      }
      // The first roll stored for a skill decides for later records and calls too, even when their
      // chance differs.
      if (stored->second == 0) return false;
    }
    (passive_value(record, 2) != 0 ? out.outright : out.once_used).insert(skill);
    return false;
  });
}

}  // namespace

skill_exclusions_t collect_skill_exclusions(unit::unit_t& unit) {
  skill_exclusions_t out;
  exclude_by_condition(unit, out);
  // A unit without the boss bit is subject to passive 87 alone.
  if ((unit.type & kBossBit) == 0) return out;
  exclude_by_hp_ratio(unit, out);
  exclude_by_reservation(unit, out);
  exclude_by_boss_condition(unit, out);
  if (ai_t* controller = npc_controller(unit)) exclude_by_hits(unit, *controller, out);
  return out;
}

std::int32_t candidate_skill_id(const info::skill_ref_t& candidate) {
  return candidate.entry != nullptr ? candidate.entry->skill_id : 0;
}

void filter_skill_candidates(unit::unit_t& unit, std::vector<info::skill_ref_t>& candidates) {
  const skill_exclusions_t excluded = collect_skill_exclusions(unit);
  const auto listed = [](const std::set<std::int32_t>& ids, const info::skill_ref_t& candidate) {
    return ids.count(candidate_skill_id(candidate)) != 0;
  };
  if (!excluded.outright.empty())
    std::erase_if(candidates, [&](const info::skill_ref_t& c) { return listed(excluded.outright, c); });
  ai_t* controller = npc_controller(unit);
  // Set before the early return below, so the memory is tracked even when nothing is excluded this
  // time.
  if (controller != nullptr) controller->once_only_tracked = true;
  if (excluded.once_used.empty()) return;
  // With 40 and 41 listed and only 41 in the memory, 41 goes and 40 stays. Without a controller
  // there is no memory to ask, so both go.
  std::erase_if(candidates, [&](const info::skill_ref_t& c) {
    return listed(excluded.once_used, c) &&
           (controller == nullptr || controller->used_once_skills.count(candidate_skill_id(c)) != 0);
  });
}

// Rolls already kept in the controller are reused here, so this agrees with an earlier filtering
// in the same turn. The last argument marks the once-used pass.
void filter_reaction_passives(unit::unit_t& unit, std::vector<const info::passiveinf_t*>& passives) {
  const skill_exclusions_t excluded = collect_skill_exclusions(unit);
  filter_once_passives(unit, passives, {excluded.outright.begin(), excluded.outright.end()}, false);
  filter_once_passives(unit, passives, {excluded.once_used.begin(), excluded.once_used.end()}, true);
}

bool follow_up_allowed(unit::unit_t& unit, std::int32_t key, std::int32_t requirement) {
  ai_t* controller = npc_controller(unit);
  // A requirement of 0 returns before the memory is marked as tracked.
  if (requirement == 0 || controller == nullptr) return true;
  controller->once_only_tracked = true;
  const bool used = controller->used_once_skills.count(key) != 0;
  return requirement > 0 ? used : !used;
}

}  // namespace velkor::battle::logic
