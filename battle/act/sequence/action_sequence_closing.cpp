/*
 * Closes an action by hanging its waits and releases on the two chains and collecting them in the
 * runner's stoppers. Tokens pair the two sides: a wait holds a weak reference, and a release at a
 * later time is handed the owning one. It needs the final moments and the list of hit subjects,
 * and it gives away the sequence's token, so steps that use the token must come before it.
 */
#include <algorithm>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/sequence/action_sequence_steps.h"
#include "battle/act/runner.h"
#include "battle/core/view.h"
#include "battle_records/battle_links.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {

namespace {

constexpr std::int32_t kRadarPingKind = 13;

// An unset callback counts as no.
bool skipping_allowed() {
  const auto& skip = battle_links().skip_always;
  return skip && skip();
}

// Guards the action against fast-forwarding until just after its blow and end.
void guard_skip(sequence_t& sequence) {
  const auto& m = sequence.timing.moments;
  driver::node_t& start = *sequence.chains.second.start;
  if (skipping_allowed() || skill_bit(sequence.action, 0x4D, 4)) {
    start.push(driver::make_node<driver::dummy_t>());
    return;
  }
  // With moment 2 at 1.1 and moment 8 at 0.9, the guard is released at 1.3.
  auto guard = driver::make_token();
  sequence.iface.observe(start, std::weak_ptr<void>(guard));
  sequence.iface.release(*cached_wait_time(sequence.chains.second, std::max(m[2], m[8]) + 0.2), guard);
}

// The stopper gets a weak reference, so watching a node does not keep it alive.
void watch(driver::stopper_t& stopper, const std::shared_ptr<driver::node_t>& node) {
  stopper.watched.push_back(std::weak_ptr<void>(node));
}

}  // namespace

void close_sequence(sequence_t& sequence) {
  action_t& action = sequence.action;
  runner_t& runner = sequence.runner;
  Interface::interface_t& iface = sequence.iface;
  anchor_pair_t& chains = sequence.chains;
  const auto& m = sequence.timing.moments;
  if (runner.hold) runner.release_hold(cached_wait_time(chains.second, m[8]));
  guard_skip(sequence);

  runner.step_stopper = driver::make_node<driver::stopper_t>();
  driver::stopper_t& steps = *runner.step_stopper;
  // Taken before the token is moved into the release below; afterwards the sequence's own pointer
  // could no longer supply it.
  const std::weak_ptr<const void> token(sequence.token);
  watch(steps, iface.unit_wait(*chains.first.start, action.user.serial, token));
  for (const subject_t& subject : action.subjects)
    watch(steps, iface.unit_wait(*chains.first.start, subject.serial, token));
  const auto end = cached_wait_time(chains.first, m[8]);
  const auto released = iface.release(*end, std::move(sequence.token));
  watch(steps, released);

  if ((action.user.side_word & 0xFF) != 0 && !sequence.motion_name.empty()) {
    runner.user_stopper = driver::make_node<driver::stopper_t>();
    // Without a warp the user is held at least 0.4 past moment 7: moments 7 and 8 at 0.5 and 0.8
    // give 0.9. With a warp it is 0.505. The release carries no token and serves only as a node to
    // watch.
    const double at = action.warp ? m[7] + 0.005 : std::max(m[8], m[7] + 0.4);
    watch(*runner.user_stopper, iface.release(*cached_wait_time(chains.first, at), nullptr));
  }

  if (skill_bit(action, 0x52, 3) &&
      std::any_of(action.hit_subjects.begin(), action.hit_subjects.end(),
                  [](const subject_t* subject) { return (subject->side_word & 1) != 0; }))
    iface.reset_radar_pings(*released, kRadarPingKind);

  // When the blow falls after the end, the main token goes too early for the units hit. A second
  // token covers them until moment 2, and the same stopper watches it.
  if (!action.hit_subjects.empty() && m[2] > m[8]) {
    auto guard = driver::make_token();
    for (const subject_t* subject : action.hit_subjects)
      watch(steps, iface.unit_wait(*chains.first.start, subject->serial, std::weak_ptr<const void>(guard)));
    watch(steps, iface.release(*cached_wait_time(chains.first, m[2]), guard));
  }

  if (action.extra_time > 0.0) {
    auto guard = driver::make_token();
    iface.wait_watch(*chains.first.start, std::weak_ptr<void>(guard));
    iface.release(*cached_wait_time(chains.second, m[8] + action.extra_time), guard);
  }

  // This wait hangs on the interface's first driver instead of a chain. With moment 2 at 0.6 and
  // moment 8 at 1.5 it is released at max(0.7, 1.0) = 1.0.
  if (action.warp) {
    auto guard = driver::make_token();
    iface.wait_watch(iface.first_driver(), std::weak_ptr<void>(guard));
    iface.release(*cached_wait_time(chains.second, std::max(m[2] + 0.1, m[8] - 0.5)), guard);
  }
}

}  // namespace velkor::battle::act
