/*
 * Shows HP, consumed values, level-ups and companion panels while an action runs. The suborders
 * hang their commands on the second anchor chain at a timing moment of the action, whereas
 * present_hp_change works behind a node its caller supplies and the top-level panel order hangs
 * directly behind previous. Bits in target choose between the player's gauge and a companion's.
 */
#include <cmath>
#include <memory>

#include "battle/act/anchor_chain.h"
#include "battle/act/orders/views/display_suborders.h"
#include "battle/act/snapshots/hp_ex.h"
#include "battle/act/snapshots/hp_presentation.h"
#include "battle/act/orders.h"
#include "battle/act/orders/deaths/removal_orders.h"
#include "battle/act/timing.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/core/view.h"

namespace velkor::battle::act {
namespace {

constexpr double kConsumedCueDelay = 0.25;
constexpr double kSecondPopDelay = 0.4;

// A gauge of the player (bit 0) or of a companion (bit 1); none otherwise.
std::shared_ptr<driver::node_t> show_side_hp(Interface::interface_t& iface, driver::has_push_t& where,
                                             std::uint32_t target, std::int32_t serial, double hp, double max_hp) {
  // The player's bit wins when both are set, so a target of 3 shows only the player's gauge. With
  // neither bit the result is null, and callers go on to update the footer alone.
  if ((target & 1u) != 0) return iface.show_pc_hp(where, hp, max_hp, false);
  if ((target & 2u) != 0) return iface.show_valet_hp(where, serial, hp, max_hp);
  return nullptr;
}

}  // namespace

void show_hp_t::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  const auto wait = cached_wait_time(chains.second, immediate != 0 ? 0.0 : timing.moments[8]);
  show_side_hp(*iface, *wait, target, serial, hp, max_hp);
  iface->footer_hp(*wait, serial, extra, max_hp, hp);
}

// Each value is tested against its own unset mark, but its maximum is passed on untested, so
// whoever sets a value must set the maximum too. DP loses its fraction: 12.9 is shown as 12.
void show_consumed_t::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  const auto wait = cached_wait_time(chains.second, timing.moments[0]);
  if (!std::isnan(hp)) iface->show_pc_hp(*wait, hp, max_hp, false);
  if (mp != unset) iface->show_mp(*wait, mp, max_mp);
  if (tp != unset) iface->show_tp(*wait, unit, tp, max_tp, false);
  // A value beyond the int range shows nothing rather than an undefined number.
  if (!std::isnan(dp) && std::fabs(dp) < 2147483648.0f) iface->show_dp(*wait, static_cast<std::int32_t>(dp), false);
  // The cues get their own wait on the chain: with moment 3 at 1.0 they start at 1.25, independent
  // of the values shown at moment 0.
  if (cues) iface->se_speak(*cached_wait_time(chains.second, timing.moments[3] + kConsumedCueDelay), cues, {});
}

void add_valet_cockpit_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  iface->add_valet_cockpit(*cached_wait_time(chains.second, timing.moments[6]), serial, valet, level, hp, max_hp,
                           {turn_key, turn_flag != 0});
}

toppable_t::node_ptr add_valet_cockpit_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->add_valet_cockpit(previous, serial, valet, level, hp, max_hp, {turn_key, turn_flag != 0});
  return node_of(previous);
}

void show_levelup_t::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  const auto wait = cached_wait_time(chains.second, timing.moments[8]);
  std::shared_ptr<driver::node_t> shown;
  if ((target & 1u) != 0) {
    // The HP command hangs behind the level command, so the new level is in place before the gauge
    // changes.
    shown = iface->show_pc_hp(*iface->show_pc_level(*wait, level), hp, max_hp, false);
  } else if ((target & 2u) != 0) {
    shown = iface->show_valet_hp(*iface->show_valet_level(*wait, serial, level), serial, hp, max_hp);
  }
  // Without a side bit nothing was shown, so there is no node to hang the level-up pop on and it
  // is skipped.
  if (shown && gain > 0) iface->pop_level_up(*shown, area, serial, sound != 0);
}

// Updates gauge and footer from the record, then pops up to two numbers. The pop argument does not
// switch the number off: it goes where the gauge orders pass their negative flag. A null record
// leaves only the separate value to be popped.
std::shared_ptr<driver::node_t> present_hp_change(Interface::interface_t& iface,
                                                  const std::shared_ptr<driver::node_t>& node, std::int32_t serial,
                                                  std::uint32_t target, const grid_rect_t& area_a,
                                                  const grid_rect_t&, const hp_ex* record, bool pop,
                                                  double hp_value) {
  // The view pops over one area; the snapshots hand the shown area as both.
  std::shared_ptr<driver::node_t> running = node;
  if (record != nullptr) {
    show_side_hp(iface, *node, target, serial, record->after, record->max);
    iface.footer_hp(*node, serial, record->tag, record->max, record->after);
    double amount = static_cast<double>(record->displayed());
    // The separately shown value takes its part of the number; what remains under half a point
    // is not shown at all.
    if (hp_value > 0.0) {
      // A displayed 30 with a separate value of 12 pops 18 first, then 12. With a separate value
      // of 30 nothing remains, and NaN suppresses the first number. Without a separate value even
      // a zero amount is popped.
      amount -= hp_value;
      if (std::fabs(amount) < 0.5) amount = std::nan("");
    }
    if (!std::isnan(amount)) running = iface.pop_hp_number(*node, area_a, serial, amount, pop);
  }
  // The second number waits 0.4 behind the first, or behind the starting node if there was no
  // first.
  if (hp_value > 0.0)
    iface.pop_hp_number(*iface.wait_time(*running, kSecondPopDelay), area_a, serial, hp_value, false);
  // The second number is not part of the answer, so work chained here does not wait for it.
  return running;
}

}  // namespace velkor::battle::act
