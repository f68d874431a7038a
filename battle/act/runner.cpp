/*
 * Finds the node at which a unit's step starts, using what it remembers of the step before.
 * note_move and note_action record the step through note_step, select the units involved on the
 * view, and pass the result to settle_step, which files it under the unit in last_nodes. A hold
 * and a pending regard can stay open between steps; the destructor closes them through the view,
 * so the view must outlive the runner.
 */
#include "battle/act/runner.h"

#include <cmath>
#include <limits>

#include "battle/act/action.h"
#include "battle/core/recording_view.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {
namespace {

// The units of a step, in a list kept from one step to the next: every move and action of a turn
// selects over its units, and the selection only reads the list.
std::vector<std::int32_t>& step_units() {
  // The list is shared by the whole thread: the next call empties it, so a returned reference is
  // good only until then. Clearing keeps the capacity, which spares an allocation per step.
  static thread_local std::vector<std::int32_t> units;
  units.clear();
  return units;
}

std::vector<std::int32_t>& nonzero(std::initializer_list<std::int32_t> ids) {
  std::vector<std::int32_t>& out = step_units();
  for (std::int32_t id : ids)
    if (id != 0) out.push_back(id);
  return out;
}

}  // namespace

runner_t::~runner_t() {
  if (regard_pending) close_regard(iface->first_driver().join_all());
  if (hold) release_hold(iface->first_driver().join_all());
  hold.reset();
  movers.clear();
  last_action.reset();
  user_stopper.reset();
  step_stopper.reset();
  last_nodes.clear();
}

// The previous key is dropped only when a move follows a move. Starting fresh, moving 5 then 7
// answers 0 both times, and an action by 9 then answers 7. Both answers are worked out before the
// record is overwritten. An action empties the movers, so a later move by 5 counts as its first
// again.
std::pair<std::int32_t, bool> runner_t::note_step(std::int32_t kind, std::int32_t key, std::int32_t target) {
  const bool moved = kind == 1 && movers.count(key) != 0;
  const std::int32_t previous = last_kind == kind && kind != 2 ? 0 : last_key;
  last_key = key;
  last_kind = kind;
  last_unit = target;
  last_action.reset();
  if (kind == 1)
    movers.insert(key);
  else
    movers.clear();
  return {previous, moved};
}

runner_t::node_ptr runner_t::note_move(std::int32_t unit) {
  phase = 1;
  const auto [previous, moved] = note_step(1, unit, 0);
  const std::vector<std::int32_t>& units = nonzero({unit, previous});
  node_ptr start;
  // A unit's first move since the last action selects on the second driver and starts from a watch
  // on the first; the watch is weak and does not itself keep the selection alive. A repeated move,
  // or a forced join, selects directly on the first driver, and the force is used up.
  if (!moved && force_join == 0) {
    const node_ptr selection = iface->select_actor_commands(iface->second_driver(), units);
    start = iface->wait_watch(iface->first_driver(), std::weak_ptr<void>(selection));
  } else {
    force_join = 0;
    start = iface->select_actor_commands(iface->first_driver(), units);
  }
  return settle_step(std::move(start), unit, false, false);
}

runner_t::node_ptr runner_t::note_action(std::int32_t unit, const subjects_t& subjects,
                                         std::int32_t target, bool direct) {
  const std::int32_t old_phase = phase;
  phase = 2;
  node_ptr start;
  // This must run before note_step, which resets last_action and overwrites the target and kind
  // compared here. Two actions in a row at target 12 share a start if the first one's node still
  // lives; target 0 never continues.
  if (target != 0 && target == last_unit && last_kind == 2) start = last_action.lock();
  const bool continued = start != nullptr;
  const std::int32_t previous = note_step(2, unit, target).first;
  if (!continued) {
    if (direct) {
      std::vector<std::int32_t>& units = step_units();
      units.push_back(unit);
      start = iface->select_actor_commands(iface->second_driver(), units);
    } else {
      // Subjects are added without removing duplicates, so a user who is also a subject is listed
      // twice.
      std::vector<std::int32_t>& units = nonzero({unit, previous});
      for (const subject_t& subject : subjects)
        if (subject.serial != 0) units.push_back(subject.serial);
      if (force_join != 0) {
        start = iface->select_actor_commands(iface->first_driver(), units);
      } else {
        const node_ptr selection = iface->select_actor_commands(iface->second_driver(), units);
        start = iface->wait_watch(iface->first_driver(), std::weak_ptr<void>(selection));
      }
    }
  }
  // An action coming straight after a move starts a quarter of a second later.
  if (old_phase == 1) start = iface->wait_time(*start, 0.25);
  force_join = 0;
  // Kept from before settle_step, so a continuing action starts at this node and not at the fresh
  // stopper that may be put behind it.
  last_action = start;
  return settle_step(std::move(start), unit, continued, direct);
}

runner_t::node_ptr runner_t::settle_step(node_ptr node, std::int32_t key, bool settled, bool use_user_stopper) {
  if (!settled) {
    const std::shared_ptr<driver::stopper_t>& stopper =
        use_user_stopper && user_stopper ? user_stopper : step_stopper;
    // The step's node is tied to the current stopper, and a fresh stopper watching that node
    // becomes the start instead. With no stopper set, the node passes through unchanged.
    if (stopper) {
      node->push(std::shared_ptr<driver::node_t>(stopper));
      auto fresh = driver::make_node<driver::stopper_t>(std::weak_ptr<void>(node));
      stopper->push(std::shared_ptr<driver::node_t>(fresh));
      node = std::move(fresh);
    }
  }
  last_nodes[key] = node;
  return node;
}

bool runner_t::release_hold(const node_ptr& node) {
  if (!hold) return false;
  iface->release(*node, std::shared_ptr<void>(hold));
  hold.reset();
  return true;
}

void runner_t::push_hold(const node_ptr& node, std::int32_t unit, const std::optional<std::shared_ptr<void>>& watched) {
  release_hold(node);
  if (!watched) return;
  if (!hold) hold = driver::make_token();
  // An engaged but null `watched` still opens a hold, with a dummy node in place of the callback.
  // Otherwise the empty callback matters only for its captures, which keep the watched object and
  // the token alive as long as it exists.
  if (*watched)
    iface->callback(*node, "hold", unit, {}, [kept = *watched, token = hold] {});
  else
    node->push(driver::make_node<driver::dummy_t>());
  hold_used = 1;
}

bool runner_t::close_regard(const node_ptr& node) {
  // Cleared first, so that the destructor does not close the same regard again.
  regard_pending = 0;
  const node_ptr ended = iface->end_regard(*node);
  const world_point_t centre = rect_center_to_world(regard_rect);
  const float unset = std::numeric_limits<float>::quiet_NaN();
  iface->look_at(*ended, centre.x, unset, centre.z, unset);
  return true;
}

bool runner_t::recording() const { return dynamic_cast<Interface::recording_view_t*>(iface) != nullptr; }

void runner_t::record(const std::string& kind, const std::vector<std::int32_t>& serials) {
  auto* view = dynamic_cast<Interface::recording_view_t*>(iface);
  if (view == nullptr) return;
  Interface::played_command_t played;
  played.queue = "order";
  played.operation = kind;
  // Serials 4 and 9 give serial 4 and numbers 4, 9; an order naming no unit is logged with serial
  // 0.
  played.serial = serials.empty() ? 0 : serials.front();
  for (std::int32_t serial : serials) played.numbers.push_back(serial);
  view->play_log.push_back(std::move(played));
}

}  // namespace velkor::battle::act
