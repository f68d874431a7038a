#pragma once
// The theft (kind 37): an enemy steals one item from the player's bag, or a unit of the player's
// side steals from an NPC what it holds, finds or is configured to give.
#include <cstdint>
#include <functional>

#include "battle/logic/actions/action.h"

namespace velkor::battle::unit {
class enemy_unit_t;
}

namespace velkor::battle::logic {

// The robbed player's view range and scope made again, the scope shown through the act record;
// the turn logic installs it, and until then a theft leaves the scope as it was.
using robbed_player_scope_t = std::function<void(act::action_t&, unit::unit_t& player)>;
robbed_player_scope_t& robbed_player_scope();

class steal_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(target_entry_t& target) override;
  bool apply(act::subject_t& subject, target_entry_t& target) override;

  static bool can_steal(unit::unit_t& thief, unit::unit_t& target);
  static bool has_loot(unit::unit_t& target, const info::skillinf_t& record,
                       const info::unitinf_t* thief_info);
  bool give_loot(target_entry_t& target, const data::item_t& item, std::int32_t message_id);
  bool steal_from_bag(target_entry_t& target);
  bool steal_from_npc(target_entry_t& target, unit::enemy_unit_t& npc);
  // 0 usable, 1 nothing to take, 2 refused (a thief of byte B bit 1 in mode 1).
  static std::int32_t ai_check(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& record,
                               std::int32_t mode);

 private:
  data::item_t find_loot(unit::enemy_unit_t& npc, bool restricted);
  bool store_in_bag(target_entry_t& target, data::item_t item);
};

// The weight a thief gives a bag item of a category; 0 for a category it never takes.
double theft_weight(std::int32_t category);

}  // namespace velkor::battle::logic
