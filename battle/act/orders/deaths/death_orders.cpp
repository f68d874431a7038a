// Deaths and removals: the death motion, the battle script's "kill" and "seize" events, the wait
// for the motion and the actor taken off, as an order, as the builder's staging and inside an
// action.
#include "battle/act/orders/deaths/death_orders.h"

#include <memory>
#include <string>

#include "battle/act/sequence/action_handovers.h"
#include "battle/act/sequence/action_sequence_steps.h"
#include "battle/act/anchor_chain.h"
#include "battle/act/order_delay.h"
#include "battle/act/orders.h"
#include "battle/act/orders/deaths/removal_orders.h"
#include "battle/act/timing.h"
#include "battle/core/view.h"
#include "lua/script_variables.h"
#include "scene/driver/driver.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::act {

namespace {

constexpr std::uint32_t kDeadMotion = 7;
constexpr const char* kDeadMotionName = "DEAD";
constexpr std::int32_t kSeizeEffect = 31;
// The unit record's flag bytes of the death motion.
constexpr std::size_t kExactLengthByte = 69;
constexpr int kExactLengthBit = 5;
constexpr std::size_t kWaitForMotionByte = 70;
constexpr int kWaitForMotionBit = 2;

using view_command_t = Interface::interface_t::command_t;

// The death motion lasting while `token` lives, which the actor then keeps.
view_command_t pose_dead(Interface::interface_t& iface, driver::has_push_t& where, std::int32_t unit,
                   const std::shared_ptr<int>& token) {
  const view_command_t motion = iface.anime(where, unit, kDeadMotion, std::weak_ptr<const void>(token), false, nullptr);
  return iface.attach(*motion, unit, std::shared_ptr<const void>(token));
}

double dead_motion_wait(Interface::interface_t& iface, std::int32_t unit, bool exact_length) {
  const double length = iface.anime_time(unit, kDeadMotionName);
  return exact_length ? length : length + 0.5;
}

// The actor taken off, then the token let go; answers the release.
view_command_t take_off(Interface::interface_t& iface, driver::has_push_t& where, std::int32_t unit, bool vanish,
                  std::shared_ptr<int> token) {
  const view_command_t dead = iface.dead(where, unit, vanish);
  return iface.release(*dead, std::move(token));
}

}  // namespace

death_flags_t death_flags_of_kind(std::int32_t kind) {
  const info::unitinf_t* record = info::find_unitinf(kind);
  return {unit_bit(record, kWaitForMotionByte, kWaitForMotionBit), unit_bit(record, kExactLengthByte, kExactLengthBit)};
}

std::shared_ptr<driver::node_t> stage_fate(Interface::interface_t& iface, std::shared_ptr<driver::node_t> running,
                                           const fate_staging_t& staging) {
  const std::shared_ptr<int> token = staging.token ? staging.token : driver::make_token();
  if (!staging.vanish) {
    if (staging.mode != 3) pose_dead(iface, *running, staging.unit, token);
    if (!staging.silent) {
      const bool kill = staging.mode <= 0;
      const std::int32_t result = kill ? staging.result : (staging.mode == 1 || staging.mode == 4);
      const std::int32_t kind = staging.kind;
      const view_command_t event = iface.raise_event(*running, kill ? "kill" : "seize", [kind, result] {
        SetScriptVar("BtlParam", kind);
        SetScriptVar("BtlResult", result);
      });
      running = iface.wait_event(*event);
    }
    if (staging.wait_for_motion)
      running = iface.wait_time(*running, dead_motion_wait(iface, staging.unit, staging.exact_length));
  }
  if (staging.mode == 4 || staging.mode == 5)
    iface.play_effect(*running, kSeizeEffect, staging.area, staging.unit, staging.area);
  return take_off(iface, *running, staging.unit, staging.vanish, token);
}

toppable_t::node_ptr dead_to_hide_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  const view_command_t start = node_of(previous);
  fate_staging_t staging;
  staging.unit = target;
  staging.kind = race;
  staging.area = area;
  staging.silent = player_side != 0;
  staging.result = second_mutation != 0;
  staging.vanish = vanish != 0;
  staging.token = driver::make_token();
  staging.mode = value;
  const death_flags_t flags = death_flags_of_kind(race);
  staging.wait_for_motion = flags.wait_for_motion;
  staging.exact_length = flags.exact_length;
  // An order of no unit starts from the queue itself: a zero wait gives the sequence its node.
  stage_fate(*iface, start ? start : iface->wait_time(previous, 0.0), staging);
  return start;
}

toppable_t::node_ptr dead_to_hide_like_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  view_command_t wait;
  driver::has_push_t* running = &behind_delay(*iface, previous, delay, wait);
  if (vanish == 0) {
    const death_flags_t flags = death_flags_of_kind(kind_id);
    if (flags.wait_for_motion) {
      wait = iface->wait_time(*running, dead_motion_wait(*iface, target, flags.exact_length));
      running = wait.get();
    }
  }
  take_off(*iface, *running, target, vanish != 0, driver::make_token());
  return node_of(previous);
}

void dead_to_hide_like_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  view_command_t anchor = cached_wait_time(chains.second, timing.moments[8]);
  if (animate == 0) {
    iface->dead(*anchor, unit, vanish != 0);
    return;
  }
  auto token = driver::make_token();
  if (vanish == 0) {
    pose_dead(*iface, *anchor, unit, token);
    // Inside an action the wait is always half a second longer than the motion.
    if (death_flags_of_kind(kind_id).wait_for_motion)
      anchor = iface->wait_time(*anchor, dead_motion_wait(*iface, unit, false));
  }
  take_off(*iface, *anchor, unit, vanish != 0, std::move(token));
}

}  // namespace velkor::battle::act
