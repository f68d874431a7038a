/*
 * Raises and drains the player's devil points and turns a gain into suborders or top-level orders.
 * The two emit functions first let compute_dp_gain change the stored points, then show the new
 * total, a line for each skill that became usable, and a flash of the units; an unchanged total
 * shows nothing. The drain only computes and stores, and leaves its result to the caller. Points
 * are kept as fractions and cut to whole numbers for display and for the choice of a rate. The
 * gauge storage and the player's scan list are shared between calls, so nested gains must be kept
 * in mind.
 */
#include "battle/logic/damage/devil_points.h"

#include <algorithm>
#include <cmath>

#include "battle/act/orders/deaths/reward_orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle_records/devil_skills.h"
#include "battle/logic/context/kept_settings.h"
#include "battle/logic/orders/effect_walks.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/unit/player.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {
namespace {

// The inner maximum keeps the upper bound at 0 or more, as std::clamp requires bounds in order.
float clamped_dp(float maximum) {
  return std::clamp(unit::get_player_raw_dp(), 0.0f, std::max(maximum, 0.0f));
}

// NaN is the one value unequal to itself; it becomes 0 because converting it to an integer is
// undefined. The clamp is done in double, since a float cannot hold 2147483647 exactly.
std::int32_t whole_dp(float dp) {
  if (!(dp == dp)) return 0;
  return static_cast<std::int32_t>(std::clamp(static_cast<double>(dp), -2147483648.0, 2147483647.0));
}

// The devil-skill list of the highest level: its maximum and its gain rates. Refilled at each
// use from the tables, so a reloaded table is never read stale; the kept storage serves every use.
info::devil_gauge_t& devil_gauge() {
  static info::devil_gauge_t gauge;
  gauge.fill(99);
  return gauge;
}

// The rate of the smallest threshold above the whole points, else of the highest threshold.
float gain_rate(const info::devil_gauge_t& gauge, float dp) {
  if (gauge.curve.empty()) return 0.0f;
  // With thresholds 20 and 50, 19.9 points count as 19 and take the rate of 20, while exactly 20
  // already takes that of 50. From 50 on the last rate stays. The search relies on the curve being
  // sorted by threshold.
  const std::int32_t whole = whole_dp(std::trunc(dp));
  const auto above = std::upper_bound(gauge.curve.begin(), gauge.curve.end(), whole,
                                      [](std::int32_t wanted, const auto& step) { return wanted < step.first; });
  return above != gauge.curve.end() ? above->second : gauge.curve.back().second;
}

bool is_devil_bound(const unit::unit_t& unit) { return unit.devil_bound != 0 || unit.has_passive(134); }

// A unit with a fraction of a point, such as 0.5 HP, counts as fallen, and an empty entry is
// accepted.
bool is_live(const std::shared_ptr<unit::unit_t>& unit) { return unit && unit->get_raw_hp() >= 1.0; }

std::string skill_line(std::int32_t skill_id) {
  bt_message_t text = get_bt_message(140, 0);
  fill_skill_name(text, skill_id);
  return to_narrow_text(text).c_str();
}

system_t* system_of(const unit::unit_t& unit) {
  return unit.owner != nullptr ? unit.owner : current_system();
}

}  // namespace

// Finds the newly usable skills by comparison: the unusable ones are listed before the points
// change and tested again afterwards. Storing the points between the two passes is what makes the
// difference visible.
dp_change_t compute_dp_gain(unit::player_unit_t& player, std::int32_t amount) {
  const float d = unit::get_player_raw_dp();
  const info::devil_gauge_t& gauge = devil_gauge();
  // Read before the scan below: a nested gain refills the kept gauge.
  const float maximum = static_cast<float>(gauge.highest);
  // One rate, taken at the old total, covers the whole amount even if it crosses a threshold. At
  // 19.5 points with rate 2 below 20, an amount of 5 gives 29.5.
  const float rate = gain_rate(gauge, d);
  const float n = std::min(std::max(d, 0.0f) + static_cast<float>(amount) * rate, maximum);
  // A full gauge ends here, for example 100 of 100 with a further gain, so nothing is shown again.
  if (n == d) return {};
  const bool nested = player.devil_scan_busy;
  player.devil_scan_busy = true;
  // A nested gain keeps the outer call's list instead of clearing it, because the outer loop may
  // still be walking through it.
  if (!nested) {
    player.devil_scan.clear();
    for (const info::deviltryinf_t& devil : velkor::fld_table<info::deviltryinf_t>().records()) {
      const info::skillinf_t* skill = info::find_skillinf(devil.id);
      if (skill != nullptr && !check_skill_usable(player, *skill, true)) player.devil_scan.push_back(&devil);
    }
  }
  unit::set_player_dp(n);
  dp_change_t change;
  change.dp = whole_dp(std::trunc(clamped_dp(maximum)));
  change.changed = true;
  for (const info::deviltryinf_t* devil : player.devil_scan) {
    const info::skillinf_t* skill = info::find_skillinf(devil->id);
    if (skill != nullptr && check_skill_usable(player, *skill, true)) change.skills.push_back(devil->id);
  }
  player.devil_scan_busy = false;
  return change;
}

// Does nothing unless a living devil-bound unit is present. Otherwise it reports a change even if
// the points were already 0, so units still bound at an empty gauge are listed again.
dp_drain_t compute_dp_drain(system_t& system) {
  const auto live_and_bound = [](const auto& entry) { return is_live(entry.second) && is_devil_bound(*entry.second); };
  if (std::none_of(system.units.begin(), system.units.end(), live_and_bound)) return {};
  const float maximum = static_cast<float>(info::devil_highest(99));
  const float d = unit::get_player_raw_dp();
  const float n = std::min(std::max(static_cast<float>(d - dp_drain_per_turn()), 0.0f), maximum);
  if (n != d) unit::set_player_dp(std::clamp(n, 0.0f, std::max(maximum, 0.0f)));
  dp_drain_t drain;
  // Below one whole point the form cannot be held: 1.5 points less a drain of 1 leave 0.5, which
  // lists the units and reports 0.
  if (n < 1.0f)
    for (const auto& entry : system.units)
      if (live_and_bound(entry)) drain.units.push_back(entry.second);
  drain.dp = whole_dp(std::trunc(n));
  drain.changed = true;
  return drain;
}

void emit_dp_gain_to_log(system_t& system, act::log_t& log, std::int32_t amount) {
  const std::shared_ptr<unit::player_unit_t> player = system.get_player();
  if (!player) return;
  const dp_change_t change = compute_dp_gain(*player, amount);
  if (!change.changed) return;
  log.append(std::make_shared<act::show_dp_t>(std::max(change.dp, 0)));
  for (std::int32_t skill : change.skills) log.append_line(skill_line(skill));
  flash_all_units_suborders(system, log);
}

// Accepts any unit but acts only for the player. Each skill line becomes an order with its own
// event serial, and the flashes are left out when no battle is found.
void emit_dp_gain_to_orders(unit::unit_t& unit, act::orders_t& orders, std::int32_t amount,
                            const unit::unit_t* second) {
  auto* player = dynamic_cast<unit::player_unit_t*>(&unit);
  if (player == nullptr) return;
  const dp_change_t change = compute_dp_gain(*player, amount);
  if (!change.changed) return;
  make_change_dp_order(unit, orders, change.dp, second);
  for (std::int32_t skill : change.skills)
    orders.push_back(std::make_shared<act::log_t>(act::event_serial(), skill_line(skill)));
  if (system_t* system = system_of(unit))
    for (const auto& [serial, live] : system->units)
      if (is_live(live)) orders.push_back(std::make_shared<act::flash_unit_t>(live->serial));
}

void make_change_dp_order(const unit::unit_t& unit, act::orders_t& orders, std::int32_t dp,
                          const unit::unit_t* second) {
  auto order = std::make_shared<act::change_dp_t>();
  // With a second unit the order carries both serials in its list and leaves subject and barrier
  // at their defaults; alone, the unit is the subject with a barrier.
  if (second != nullptr) {
    order->units = {unit.serial, second->serial};
  } else {
    order->subject = unit.serial;
    order->barrier = 1;
  }
  order->dp = std::max(dp, 0);
  orders.push_back(order);
}

}  // namespace velkor::battle::logic
