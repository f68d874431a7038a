#pragma once
// The money taking (kind 62): an NPC takes the player's money into its purse, or a unit of the
// player's side takes an NPC's purse into the player's money.
#include <cstdint>

#include "battle/logic/actions/action.h"

namespace velkor::battle::logic {

class take_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(target_entry_t& target) override;
  bool apply(act::subject_t& subject, target_entry_t& target) override;

  // How much more the unit can hold: below the money cap for the player's side, below
  // 2147483647 in an enemy's purse, 0 for anyone else.
  static std::int32_t purse_room(const unit::unit_t& unit);
  static bool can_take(const unit::unit_t& user, const unit::unit_t& target);
  static bool has_money(const unit::unit_t& target, const info::skillinf_t& record);
  bool give_money(target_entry_t& target, std::int32_t amount);
  bool take_from_player(target_entry_t& target);
  // 0 usable, 1 nothing to take.
  static std::int32_t ai_check(const unit::unit_t& user, const unit::unit_t& target,
                               const info::skillinf_t& record);
};

}  // namespace velkor::battle::logic
