/*
 * Moves money between the party and an enemy's purse, in either direction. can_take decides who
 * may take from whom and whether the taker has room, and has_money whether the target has anything
 * to give; is_hit puts the second answer through a cache keyed by the target, while ai_check asks
 * both directly. apply picks the direction by the target's side, and both paths end in give_money,
 * which credits the taker and writes the log line.
 */
#include "battle/logic/belongings/take_action.h"

#include <algorithm>
#include <climits>

#include "battle/logic/belongings/belongings_actions.h"
#include "battle/logic/actions/level_actions.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/unit/enemy.h"

namespace velkor::battle::logic {
std::int32_t take_t::purse_room(const unit::unit_t& unit) {
  // With a cap of 1000 and 990 in hand the room is 10; money at or over the cap gives 0, not a
  // negative room.
  if (on_player_side(unit))
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(money_cap() - party_money(), 0, INT_MAX));
  const auto* enemy = dynamic_cast<const unit::enemy_unit_t*>(&unit);
  if (enemy == nullptr) return 0;
  const unit::npc_status_t& status = enemy->get_npc_status();
  // A negative purse counts as zero, so the subtraction cannot overflow.
  return status.money_set ? INT_MAX - std::max(0, status.money) : INT_MAX;
}

bool take_t::can_take(const unit::unit_t& user, const unit::unit_t& target) {
  if (is_fixture(target) || (user.type & 0x01) != 0 || (target.type & 0x02) != 0) return false;
  if (purse_room(user) < 1) return false;
  const auto* enemy = dynamic_cast<const unit::enemy_unit_t*>(&user);
  // An enemy with a set purse of 1 or more refuses, so it takes only while its purse is unset or
  // empty.
  if (enemy != nullptr && enemy->get_npc_status().money_set && enemy->get_npc_status().money >= 1)
    return false;
  return true;
}

bool take_t::has_money(const unit::unit_t& target, const info::skillinf_t& record) {
  const unit::money_effect_t effect = money_effect(record);
  if (effect.rule.evaluate(target.get_level()) < 1) return false;
  if (on_player_side(target)) return party_money() >= 1;
  const auto* npc = dynamic_cast<const unit::enemy_unit_t*>(&target);
  return npc != nullptr && npc->get_money(&effect) >= 1;
}

bool take_t::is_hit(target_entry_t& target) {
  if (user == nullptr || !user->unit || !can_take(*user->unit, *target.unit)) return false;
  // The answers follow ai_check's codes: 0 usable, 1 nothing to take.
  return cached_hit(target.unit.get(), [&] { return has_money(*target.unit, *record) ? 0 : 1; });
}

bool take_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (subject.hit_level < 2 || !is_hit(target)) return false;
  if (on_player_side(*target.unit)) return take_from_player(target);
  auto* npc = dynamic_cast<unit::enemy_unit_t*>(target.unit.get());
  if (npc == nullptr) return false;
  const unit::money_effect_t effect = money_effect(*record);
  if (give_money(target, npc->take_money(&effect, purse_room(*user->unit)))) return true;
  if (act != nullptr) append_show_log_move(*act, unit_line(218, *target.unit));
  return false;
}

bool take_t::take_from_player(target_entry_t& target) {
  unit::unit_t& robbed = *target.unit;
  if (!robbed.has_passive(12)) {
    const std::int64_t before = party_money();
    const std::int64_t wanted = money_effect(*record).rule.evaluate(robbed.get_level());
    // If the rule asks for 500 and the party has 120, only 120 is taken, so the balance cannot go
    // below zero.
    const auto amount = static_cast<std::int32_t>(std::min(wanted, before));
    // The party pays only after the taker has been credited; a refusal leaves its money alone.
    if (give_money(target, amount)) {
      set_party_money(before - amount);
      return true;
    }
  }
  if (act != nullptr) append_show_log_move(*act, unit_line(218, robbed));
  return false;
}

bool take_t::give_money(target_entry_t& target, std::int32_t amount) {
  if (amount < 1 || user == nullptr || !user->unit) return false;
  unit::unit_t& taker = *user->unit;
  if (!on_player_side(taker)) {
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&taker);
    if (enemy == nullptr) return false;
    const std::int32_t added = enemy->add_money(amount);
    if (added < 1) return false;
    target.money_message = 1;
    if (act != nullptr) append_show_log_move(*act, amount_line(217, added));
    keep_fleeing(*enemy);
    return true;
  }
  // Summed in 64 bits: money near the top of the int range must not wrap before the cap.
  const std::int64_t before = party_money();
  // With a cap of 1000, 990 held and 50 offered, the total becomes 1000 and the line shows 10.
  const std::int64_t after = std::min(before + amount, money_cap());
  if (after <= before) return false;
  set_party_money(after);
  target.money_message = 1;
  if (act != nullptr) append_show_log_move(*act, amount_line(216, static_cast<std::int32_t>(after - before)));
  return true;
}

std::int32_t take_t::ai_check(const unit::unit_t& user, const unit::unit_t& target,
                              const info::skillinf_t& record) {
  return can_take(user, target) && has_money(target, record) ? 0 : 1;
}

}  // namespace velkor::battle::logic
