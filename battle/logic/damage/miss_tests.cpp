/*
 * Settles hit or miss for one target at a time, running the fixed checks before the random ones so
 * that a draw is made only when nothing earlier has decided. Both tests store a decision in the
 * caller's per-action cache through one helper. Attack draws come from the dungeon state's battle
 * generator, curse rates from one of two rule streams.
 */
#include "battle/logic/damage/miss_tests.h"

#include <cmath>

#include "battle/logic/actions/action.h"
#include "battle/logic/passives/passive_visitors.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/passives/usability_checks.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"

namespace velkor::battle::logic {
namespace {

// The probability test on the dungeon state's battle generator; nothing is drawn at p <= 0.
bool battle_roll(double p) { return p > 0.0 ? data::chance_test(p) : false; }

// An answer kept for the target for the rest of the action.
std::int32_t kept(verdict_cache_t& cache, const target_entry_t& target, std::int32_t answer) {
  cache[target.unit.get()] = answer;
  return answer;
}

bool worn_cursed_in_bag() {
  for (const data::item_t& item : data::bag_section().records())
    if (item.is_equipment() && item.is_cursed() && item.wearer != 0) return true;
  return false;
}

bool curse_may_land(const info::skillinf_t& record, const unit::unit_t& unit, float rate) {
  if (unit.get_raw_hp() < 1.0 || is_fixture(unit)) return false;
  if (record.params[0] != 0 && unit.has_passive(107)) return false;
  // A numeric rate needs at least one cursed piece of equipment in use, whoever wears it; a NaN
  // rate skips the bag scan.
  return std::isnan(rate) || worn_cursed_in_bag();
}

}  // namespace

miss_test_links_t& miss_test_links() {
  static miss_test_links_t links;
  return links;
}

std::int32_t rate_roll(const target_entry_t& target, double rate) {
  const rule_stream_t stream =
      target.special != 0 ? rule_stream_t::target_side_1 : rule_stream_t::target_side_0;
  return roll_chance(stream, rate) ? 0 : 1;
}

std::int32_t attack_miss_test(const action_t& action, const std::uint8_t* attack, verdict_cache_t& cache,
                              target_entry_t& target) {
  if (target.guarded != 0 || target.evaded != 0) return 1;
  const unit::unit_t& unit = *target.unit;
  // Read before the HP test, so a target that drops below 1 HP after its first answer keeps that
  // answer.
  if (const auto found = cache.find(&unit); found != cache.end()) return found->second;
  if (unit.get_raw_hp() < 1.0) return kept(cache, target, 1);
  // A sure hit passes over guard and evasion, but not over the HP test above.
  if ((attack[1] & 0x08) != 0) return kept(cache, target, 0);
  const miss_test_links_t& links = miss_test_links();
  const std::int32_t exemption = links.guard_exemption ? links.guard_exemption(action) : 0;
  if (exemption == 0 && unit.has_passive(36)) {
    target.guard_checked = 1;
    const std::int32_t kind = links.classify_target ? links.classify_target(action, target) : 0;
    // Class 2 defeats the guard even when the attack allows one; `guard_checked` stays set either
    // way.
    if (kind != 2 && (attack[0] & 0x01) != 0) {
      target.guarded = 1;
      return kept(cache, target, 1);
    }
  }
  if (unit.has_passive(105)) {
    double p = 0.0;
    unit.each_passive(105,
                      [&](const info::passiveinf_t& record) { return add_evasion(record, attack[0], p); });
    if (battle_roll(p)) {
      target.evaded = 1;
      return kept(cache, target, 1);
    }
  }
  // The sign matters: 25 gives a 0.25 chance to miss, while byte 0xF6 reads as -10 and lands
  // without a draw.
  const auto miss_percent = static_cast<std::int8_t>(attack[9]);
  if (miss_percent == 0) return kept(cache, target, 0);
  return kept(cache, target, battle_roll(miss_percent / 100.0) ? 1 : 0);
}

std::int32_t curse_miss_test(const info::skillinf_t& record, verdict_cache_t& cache, target_entry_t& target) {
  const unit::unit_t& unit = *target.unit;
  const float rate = record.factors[0];
  if (!curse_may_land(record, unit, rate)) return 1;
  // Here the preconditions come before the cache, so a kept 0 cannot land a curse on a unit that
  // no longer qualifies.
  if (const auto found = cache.find(&unit); found != cache.end()) return found->second;
  return kept(cache, target, std::isnan(rate) ? 0 : rate_roll(target, rate));
}

}  // namespace velkor::battle::logic
