/*
 * Works out the two flags of a use from the user's passives, behind a gate that applies only when
 * bit 0 of the user's type is set. A user stopped at the gate gets both flags clear, even while
 * holding the passives. The chance is rolled only for a holder of passive 26.
 */
#include "battle/logic/context/use_flags.h"

#include "battle_records/bt_config.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/unit/object.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kPassiveConfused = 26;
constexpr std::int32_t kPassive132 = 132;
constexpr std::int32_t kConfusionChance = 31;

bool player_may_roll(const use_context_t& context) {
  const info::skillinf_t* record = context.skill;
  // A second record closes the gate, whatever bits the first one has.
  if (record == nullptr || context.second_skill != nullptr) return false;
  return (record->flags_84 & 0x80) != 0 || (record->flags_80 & 0x40) != 0;
}

}  // namespace

use_flags_t roll_use_flags(unit::unit_t& user, const use_context_t& context) {
  use_flags_t flags;
  if ((user.type & 1) != 0 && !player_may_roll(context)) return flags;
  if (user.has_passive(kPassiveConfused)) {
    data::dungeon_state_for_write();
    const double p = get_config_real(kConfusionChance, 0.5);
    flags.random_direction = roll_chance(rule_stream_t::use_chance, p);
  }
  if (user.has_passive(kPassive132)) flags.passive132 = true;
  return flags;
}

}  // namespace velkor::battle::logic
