/*
 * Decides whether a unit may move, act, attack, use items or use a given skill. The answers build
 * on each other: hold_reason comes first, then the passive-25 seals, then the flags of the skill
 * record, and last the player's MP and second cost. Seals are bit masks, and seal_allows is where
 * one is compared with a skill. usability_facts and skill_usable_with split skill_usable_now into
 * a part read once per unit and a part asked per skill, so the two paths have to stay in step.
 */
#include "battle/logic/passives/usability_checks.h"

#include <algorithm>
#include <set>

#include "battle/core/system.h"
#include "battle/core/unit_kinds.h"
#include "battle_records/devil_skills.h"
#include "battle/logic/orders/effect_walks.h"
#include "battle/logic/passives/passive_visitors.h"
#include "battle/logic/context/target_entry.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "data/party/valet_records.h"
#include "data/sections/game_sections.h"
#include "vlib/records/info_lookups.h"
#include "vlib/math/rounding.h"

namespace velkor::battle::logic {
namespace {

// Set on a skill id, this bit gives the key under which the skill's effect records are looked up.
constexpr std::int32_t kEffectBit = 0x800000;
constexpr std::int32_t kAllMpCost = 127;

// A unit without an owner falls back to the current system, which callers still test for null.
system_t* world_of(const unit::unit_t& unit) { return unit.owner != nullptr ? unit.owner : current_system(); }

bool time_stands_still(const system_t* world) { return world != nullptr && world->conditions.stw != nullptr; }

// Bit 1 of the battle-state flags: skills cost no MP.
bool costs_nothing(const system_t* world) {
  return world != nullptr && world->conditions.values && ((*world->conditions.values)[0] & 0x02) != 0;
}

// An item of the category: kinds 6 to 10 only.
bool item_in_category(const info::unitinf_t& item, std::int32_t category) {
  return item.family_id == category && item.kind >= 6 && item.kind <= 10;
}

bool item_sealed(const info::skillinf_t& record, std::int32_t seal) {
  // Leaves before the item lookup unless the record carries the flag and the seal has one of bits
  // 9 to 11.
  if ((record.flags_85 & 0x04) == 0 || (seal & 0xE00) == 0) return false;
  const info::unitinf_t* item = info::find_unitinf(record.id);
  if (item == nullptr) return false;
  return ((seal & 0x200) != 0 && item_in_category(*item, 0x21000060)) ||
         ((seal & 0x400) != 0 && item_in_category(*item, 0x21000061)) ||
         ((seal & 0x800) != 0 && item_in_category(*item, 0x21000063));
}

std::int32_t combined_seal(const unit::unit_t& unit) {
  std::int32_t seal = 0;
  unit.each_passive(25, [&seal](const info::passiveinf_t& record) { return or_seal_word(record, seal); });
  return seal;
}

// A companion that a kind-75 skill waits for: present and not made for another skill.
bool companion_blocks_skill(system_t& world, const info::skillinf_t& record) {
  for (const info::skillinf_t& effect : info::equal_range_skillinf(record.id | kEffectBit)) {
    if (effect.effect_kind != 75) continue;
    // The first kind-75 effect settles the answer; later effects are not looked at.
    const companion_for_skill_t companions = find_companion_for_skill(world, record.id);
    return companions.any && !companions.found;
  }
  return false;
}

// The companions a kind-71 effect can call: neither placed in the party nor on the floor.
std::int32_t callable_companions(const system_t& world) {
  std::int32_t count = 0;
  const std::set<std::int32_t>& placed = data::active_valets();
  for (const auto& [race, record] : data::valets())
    if (placed.count(race) == 0 && !world.is_unit_alive(race, false)) ++count;
  return count;
}

bool calls_too_few_companions(system_t& world, const info::skillinf_t& record) {
  // Each kind-71 effect is compared with the whole count by itself, without summing: with two
  // callable companions, a first parameter of 3 fails and two effects of 2 both pass.
  for (const info::skillinf_t& effect : info::equal_range_skillinf(record.id | kEffectBit))
    if (effect.effect_kind == 71 && callable_companions(world) < effect.params[0]) return true;
  return false;
}

// The second cost against the devil gauge, held to the gauge's limit of the highest list.
bool second_cost_covered(const info::skillinf_t& record) {
  const float limit = static_cast<float>(info::devil_highest(99));
  const float available = std::min(unit::get_player_raw_dp(), limit);
  // An exact match is enough. With a limit of 100, a gauge of 150 counts as 100 and cannot cover a
  // cost of 120.
  return !(available < static_cast<float>(record.dp_cost));
}

}  // namespace

bool is_fixture(const unit::unit_t& unit) { return (unit::info_byte(unit.info, 70) & 0x02) != 0; }

bool is_immobile(const unit::unit_t& unit) {
  // The two bits come from different records: the fixture bit from the current one, the exempting
  // bit from the base one.
  if (is_fixture(unit) && (unit::info_byte(unit.base_info, 69) & 0x40) == 0) return true;
  return is_enemy_kind(unit) && unit.has_condition(0x24000019);
}

bool hug_linked(const unit::unit_t& unit) { return unit.hug != nullptr || !unit.hugged_by.expired(); }

// The order sets the priority: immobility hides stopped time, and both hide passive 54. Without
// passive 54 the two conditions alone do not hold the unit.
std::int32_t hold_reason(const unit::unit_t& unit) {
  if (is_immobile(unit)) return 1;
  if (side_byte_b(unit) != 0 && time_stands_still(world_of(unit))) return 6;
  if (!unit.has_passive(54)) return 0;
  const bool a = unit.has_condition(0x24000004);
  const bool b = unit.has_condition(0x24000002);
  if (a && b) return 5;
  if (a) return 3;
  return b ? 4 : 2;
}

bool may_move(const unit::unit_t& unit) {
  // The fixture test is not covered by hold_reason, which answers 0 for a fixture whose base
  // record exempts it from being immobile.
  if (is_fixture(unit) || hold_reason(unit) != 0) return false;
  if (unit.has_passive(25) && unit.each_passive(25, seal_forbids_moving)) return false;
  return !hug_linked(unit);
}

bool may_act(const unit::unit_t& unit) {
  if (hold_reason(unit) != 0) return false;
  if (!unit.has_passive(25)) return true;
  // Each set bit is a kind of action still open, and the seals clear them together. Seals 0x0138
  // and 0x0E00 leave 0 and forbid acting, while 0x0138 alone leaves 0x0E00 and permits it. Bits
  // outside the mask, such as 1 and 7, have no say here.
  std::uint16_t mask = 0x0F38;
  unit.each_passive(
      25, [&mask](const info::passiveinf_t& record) { return clear_sealed_bits(record, mask, 0x0F38); });
  return mask != 0;
}

// Each seal bit refuses on its own, so testing several seals ORed together gives the same answer
// as testing them one by one. Bit 1, which stops movement, plays no part.
bool seal_allows(const info::skillinf_t& record, std::int32_t seal) {
  if (seal == 0) return true;
  if ((seal & 0x08) != 0 && (record.flags_84 & 0x80) != 0) return false;
  if ((seal & 0x10) != 0 && (record.flags_85 & 0x01) != 0) return false;
  if ((seal & 0x20) != 0 && (record.flags_85 & 0x08) != 0) return false;
  if (item_sealed(record, seal)) return false;
  if ((seal & 0x80) != 0 && record.is_offensive()) return false;
  if ((seal & 0x100) != 0 && record.effect_kind == 1) return false;
  return true;
}

bool skill_usable_now(const unit::unit_t& unit, const info::skillinf_t& record) {
  if (!may_act(unit)) return false;
  if (unit.has_passive(25) && !seal_allows(record, combined_seal(unit))) return false;
  if ((record.flags_85 & 0x80) != 0 || (record.flags_86 & 0x01) != 0) {
    // Passive 40 chooses which flag refuses: bit 0 of byte 86 with it, bit 7 of byte 85 without
    // it. A record with both flags is refused either way.
    if (unit.has_passive(40) ? (record.flags_86 & 0x01) != 0 : (record.flags_85 & 0x80) != 0) return false;
  }
  if ((record.flags_87 & 0x04) != 0 && hug_linked(unit)) return false;
  if ((record.flags_82 & 0x40) != 0) {
    const double m = unit.get_max_hp();
    // Whole numbers are compared, so a cap that only trims the fraction does not refuse: 250.9
    // capped to 250.2 passes, capped to 249.9 it fails.
    if (truncate_to_int32(unit.cap_by_hp(m)) < truncate_to_int32(m)) return false;
  }
  return true;
}

usability_facts_t usability_facts(const unit::unit_t& unit) {
  usability_facts_t facts;
  facts.may_act = may_act(unit);
  // The other facts keep their defaults here, which is harmless because skill_usable_with refuses
  // on may_act before reading them.
  if (!facts.may_act) return facts;
  facts.sealed = unit.has_passive(25);
  if (facts.sealed) facts.seal = combined_seal(unit);
  facts.passive40 = unit.has_passive(40);
  facts.hug_linked = hug_linked(unit);
  return facts;
}

// Repeats the tests of skill_usable_now on stored facts, so a rule changed in one must change in
// the other. The facts go stale once the unit's seals, holds, passive 40 or hug change; the HP cap
// is still read from the unit on each call.
bool skill_usable_with(const usability_facts_t& facts, const unit::unit_t& unit,
                       const info::skillinf_t& record) {
  if (!facts.may_act) return false;
  if (facts.sealed && !seal_allows(record, facts.seal)) return false;
  if ((record.flags_85 & 0x80) != 0 || (record.flags_86 & 0x01) != 0) {
    if (facts.passive40 ? (record.flags_86 & 0x01) != 0 : (record.flags_85 & 0x80) != 0) return false;
  }
  if ((record.flags_87 & 0x04) != 0 && facts.hug_linked) return false;
  if ((record.flags_82 & 0x40) != 0) {
    const double m = unit.get_max_hp();
    if (truncate_to_int32(unit.cap_by_hp(m)) < truncate_to_int32(m)) return false;
  }
  return true;
}

bool skill_affordable(const unit::unit_t& unit, const info::skillinf_t& record) {
  if (!skill_usable_now(unit, record)) return false;
  // Free MP is considered only after usability, so a sealed skill stays refused. The second cost
  // is not looked at here.
  if (costs_nothing(world_of(unit))) return true;
  const std::int32_t mp = unit::get_player_mp();
  // With 40 MP the all-MP cost becomes 40 and is covered; with 0 MP it becomes 1 and is refused.
  const std::int32_t cost = record.mp_cost == kAllMpCost ? std::max(mp, 1) : record.mp_cost;
  return mp >= cost;
}

// With skip_unit_checks only the second cost is tested, and the world may then be null because it
// is dereferenced solely behind the unit checks. MP is not tested in either mode.
bool check_skill_usable(const unit::unit_t& unit, const info::skillinf_t& record, bool skip_unit_checks) {
  system_t* world = world_of(unit);
  if (!skip_unit_checks) {
    if (!skill_usable_now(unit, record) || world == nullptr) return false;
    // This attack id needs a non-empty list of global sources instead of the living companion that
    // other skills need.
    if (record.attack_id == 0x220000fc) {
      if (world->collect_global_sources(true).empty()) return false;
    } else if (!world->has_living_companion()) {
      return false;
    }
    if (companion_blocks_skill(*world, record)) return false;
  }
  // A skill without a second cost passes here, before the condition 0x24000028 and kind-71
  // companion tests.
  if (record.dp_cost == 0) return true;
  if (!second_cost_covered(record)) return false;
  if (!skip_unit_checks) {
    if (any_unit_with_condition_0x24000028(*world)) return false;
    if (calls_too_few_companions(*world, record)) return false;
  }
  return true;
}

bool may_use_items(const unit::unit_t& unit) {
  // Looks at the seals alone; a caller that also cares whether the unit is held has to ask
  // hold_reason.
  return !unit.has_passive(25) || !unit.each_passive(25, seal_forbids_items);
}

bool can_standard_attack(const unit::unit_t& unit) {
  if (hold_reason(unit) != 0) return false;
  if (!unit.has_passive(25)) return true;
  const info::skillinf_t* attack = unit.get_normal_attack().skillinf;
  // Without a record for the normal attack there is nothing for a seal to refuse.
  if (attack == nullptr) return true;
  return !unit.each_passive(
      25, [attack](const info::passiveinf_t& record) { return !seal_allows(*attack, seal_word(record)); });
}

}  // namespace velkor::battle::logic
