/*
 * Turns recorded HP, TP, DP and level changes into view commands hung behind the node an order
 * starts from. The two HP orders can put a delay in front and take their number from the same
 * helper, so they agree on it. Apart from the level order, which answers the last node it reached,
 * the orders answer the node they were given, so their own delays do not hold up what is chained
 * next.
 */
#include "battle/act/orders/gauges/gauge_orders.h"

#include <limits>

#include "battle/act/snapshots/hp_ex.h"
#include "battle/act/order_delay.h"
#include "battle/core/view.h"

namespace velkor::battle::act {
namespace {

constexpr std::int32_t kLevelEffect = 81;
constexpr double kLookPause = 0.5;
constexpr double kLevelEffectPause = 0.75;

}  // namespace

std::int32_t displayed_amount(const hp_change_t& hp) {
  return hp_ex(hp.before, hp.hp, hp.max_hp, hp.change).displayed();
}

// The sign flag comes from the order itself, not from the recorded change, and a zero amount is
// still popped, unlike in change_hp_t.
toppable_t::node_ptr pop_hp_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  node_ptr wait;
  driver::has_push_t& where = behind_delay(*iface, previous, delay, wait);
  iface->pop_hp_number(where, area, target, displayed_amount(hp), negative != 0);
  return node_of(previous);
}

toppable_t::node_ptr change_hp_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  node_ptr wait;
  driver::has_push_t& where = behind_delay(*iface, previous, delay, wait);
  if (is_pc != 0)
    iface->show_pc_hp(where, hp.hp, hp.max_hp, false);
  else if (is_valet != 0)
    iface->show_valet_hp(where, target, hp.hp, hp.max_hp);
  // The footer takes the maximum before the current value, the reverse of the gauge calls above.
  iface->footer_hp(where, target, tag, hp.max_hp, hp.hp);
  const std::int32_t amount = displayed_amount(hp);
  if (pop != 0 && amount != 0) iface->pop_hp_number(where, area, target, amount, hp.change < 0.0);
  return node_of(previous);
}

toppable_t::node_ptr change_tp_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->show_tp(previous, serial, tp, max_tp, set);
  return node_of(previous);
}

toppable_t::node_ptr change_dp_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->show_dp(previous, dp, false);
  return node_of(previous);
}

toppable_t::node_ptr change_valet_turn_t::execute(Interface::interface_t*, driver::has_push_t& previous) {
  return node_of(previous);
}

toppable_t::node_ptr change_lv_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  // Holds the node that r points into, so the two must be moved on together; it can be null while
  // r still refers to previous.
  node_ptr running = node_of(previous);
  driver::has_push_t* r = &previous;
  bool looked = false;
  if (is_pc != 0 || is_valet != 0) {
    const node_ptr shown = is_pc != 0 ? iface->show_pc_level(*r, level) : iface->show_valet_level(*r, target, level);
    running = is_pc != 0 ? iface->show_pc_hp(*shown, hp_after, hp_max, false)
                         : iface->show_valet_hp(*shown, target, hp_after, hp_max);
    r = running.get();
    if (gained > 0) iface->pop_level_up(*r, area, target, sound != 0);
  } else if (regard != 0) {
    const node_ptr ended = iface->end_regard(*r);
    const world_point_t centre = rect_center_to_world(area);
    const float unset = std::numeric_limits<float>::quiet_NaN();
    // Only the x and z of the area's centre are given; NaN fills the arguments left unset.
    const node_ptr looking = iface->look_at(*ended, centre.x, unset, centre.z, unset);
    running = iface->wait_time(*looking, kLookPause);
    r = running.get();
    looked = true;
  }
  iface->footer_hp(*r, target, tag, hp_max, hp_after);
  if (regard != 0) {
    const node_ptr effect = iface->play_effect(*r, kLevelEffect, area, target, area);
    running = iface->wait_time(*effect, kLevelEffectPause);
    r = running.get();
  }
  // With -1 the look and the effect still play, but no unit is followed afterwards. The player and
  // companions skip the look, so nothing is followed for them either.
  if (looked && regard != -1) iface->regard(*r, regard);
  // For any other unit with regard set, the answer lies behind both pauses: 0.5 + 0.75 = 1.25
  // seconds.
  return running ? running : node_of(previous);
}

}  // namespace velkor::battle::act
