/*
 * Changes the party's stored HP and TP bonuses by the two values in the action's record and logs
 * each change. The HP part depends on its order: cut raw HP, write the bonus, reset the caches,
 * then read the new maximum for the gauge. apply makes its own target checks instead of calling
 * is_hit, and succeeds even when both changes are zero.
 */
#include "battle/logic/belongings/vital_action.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/logic/belongings/belongings_actions.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/passives/usability_checks.h"
#include "data/sections/dungeon_values.h"
#include "vlib/math/rounding.h"

namespace velkor::battle::logic {
namespace {

bool is_the_player(const unit::unit_t& unit) { return (unit.type & 0x01) != 0; }

}  // namespace

bool append_vital_t::is_hit(target_entry_t& target) {
  if (!is_the_player(*target.unit)) return false;
  return cached_hit(target.unit.get(), [] { return 0; });
}

bool append_vital_t::apply(act::subject_t& subject, target_entry_t& target) {
  unit::unit_t& unit = *target.unit;
  if (subject.hit_level < 2 || unit.get_raw_hp() < 1.0 || is_fixture(unit) || !is_the_player(unit))
    return false;
  const float hp_change = record->factors[0];
  // NaN or less than one whole point gives 0 and skips the HP part. A change of -20.5 logs 20
  // points, but the bonus moves by the full -20.5.
  const std::int32_t hp_points = std::isnan(hp_change) ? 0 : truncate_to_int32(std::fabs(hp_change));
  if (hp_points != 0) {
    // A raw HP above the maximum is cut back before the maximum moves.
    unit.add_hp(unit.get_hp(), false);
    double& bonus = data::hp_bonus(data::dungeon_state_for_write());
    bonus = std::clamp(bonus + hp_change, -kVitalBonusLimit, kVitalBonusLimit);
    // The maximum is read from the status: it must see the new bonus.
    unit.reset_caches();
    if (act != nullptr) {
      append_show_log(*act, unit_amount_line(hp_change < 0.0f ? 253 : 252, unit, hp_points));
      append_show_hp(*act, unit, unit.get_hp(), unit.get_max_hp(), unit.is_in_danger(), 1);
    }
  }
  const std::int32_t tp_change = record->params[0];
  // INT32_MIN is left out because std::abs has no int result for it.
  if (tp_change != 0 && tp_change != INT32_MIN) {
    std::int32_t& bonus = data::tp_bonus(data::dungeon_state_for_write());
    bonus = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(bonus) + tp_change, -99999, 99999));
    if (act != nullptr)
      append_show_log(*act, unit_amount_line(tp_change < 0 ? 255 : 254, unit, std::abs(tp_change)));
  }
  return true;
}

}  // namespace velkor::battle::logic
