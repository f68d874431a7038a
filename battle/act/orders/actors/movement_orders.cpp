/*
 * Turns placements, walking steps and waits in place into chains of driver nodes, where each
 * command hangs from the node of an earlier one. Steps and waits begin at the node the runner
 * notes for the unit, and tokens released further down the chain end what was held or looped. Step
 * times depend on a parity shared by all units, so the order in which steps are played matters.
 */
#include "battle/act/orders/actors/movement_orders.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "battle/act/runner.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {

namespace {

constexpr std::uint32_t kRunMotion = 111;
constexpr double kStillRunWait = 0.27499999999999997;

}  // namespace

imm_move_t::imm_move_t(std::int32_t unit, grid_point_t cell, std::int32_t dir)
    : toppable_t(unit), unit(unit), cell(cell), dir(dir) {
  queue = 1;
}

toppable_t::node_ptr imm_move_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  const node_ptr turned = iface->turn(previous, unit, dir, false, false);
  const node_ptr located = iface->locate(*turned, unit, cell.x, cell.z);
  // The largest fall rate brings the unit down on the command's first step.
  iface->subside(*located, unit, FLT_MAX);
  // Handing back the node of `previous` keeps followers from waiting for the fall.
  return node_of(previous);
}

// Although const, a pacing step writes the shared parity here, so call this once per step, in play
// order.
double move_t::step_seconds() const {
  const double root2 = std::sqrt(2.0);
  const bool diagonal = (dir & 1) != 0;
  std::int32_t& parity = step_parity();
  double seconds;
  // A given duration bypasses both parity and speed; 0.5 gives 0.5 straight and about 0.354
  // diagonally.
  if (!std::isnan(duration)) {
    seconds = diagonal ? duration / root2 : duration;
  } else {
    // After a straight pacing step a diagonal follower takes about 0.177 s; after a diagonal one a
    // straight follower takes about 0.354 s. Parity 0 means no pacing step yet.
    seconds = 0.25;
    // A follower's step keeps in time with the pacing step of the other kind.
    if (sets_pace == 0 && parity != 0 && (parity > 0) != diagonal) seconds = diagonal ? 0.25 / root2 : 0.25 * root2;
    if (speed == 1) seconds *= 0.49;
    if (speed == 2) seconds *= 0.3233333333333333;
  }
  if (sets_pace != 0) {
    parity = diagonal ? 1 : -1;
  } else {
    // Ends a follower's step a hair early: 0.25 becomes 0.249975.
    seconds *= 0.9999;
  }
  return seconds;
}

void move_t::play(runner_t& runner) {
  Interface::interface_t& iface = *runner.iface;
  std::shared_ptr<driver::node_t> start = runner.note_move(unit);
  const double seconds = step_seconds();
  std::shared_ptr<int> held;
  if (hold != 0) {
    held = driver::make_token();
    // The view gets only a weak pointer, so the token must live until its release after the run.
    start = iface.observe(*start, std::weak_ptr<void>(held));
  }
  if (regard != 0) start = iface.regard(*start, regard);
  const std::shared_ptr<driver::node_t> turned = iface.turn(*start, unit, dir, false, false);
  const std::shared_ptr<driver::node_t> ran = iface.run(*turned, unit, dest.x, dest.z, seconds);
  if (held) iface.release(*ran, std::move(held));
}

// Lengths of 1.0, 0.6 and 0.3 give 0.5, 0.375 and 0.3.
double still_run_seconds(double run2_length) { return std::min(run2_length, std::max(run2_length * 0.5, 0.375)); }

void still_t::play(runner_t& runner) {
  Interface::interface_t& iface = *runner.iface;
  auto running = driver::make_token();
  auto turned_marker = driver::make_token();
  const double run2 = iface.anime_time(unit, "RUN2");
  std::shared_ptr<driver::node_t> start = runner.note_move(unit);
  if (dir != -1) start = iface.turn(*start, unit, dir, false, false);
  // Taken before the marker is moved away, or the watch would be empty.
  const std::weak_ptr<void> turned_watch(turned_marker);
  iface.release(*start, std::move(turned_marker));
  iface.anime(*start, unit, kRunMotion, std::weak_ptr<const void>(running), true, nullptr);
  iface.wait_time(*start, kStillRunWait);
  // The run time counts from the marker's release after the turn; only then does the looping
  // motion lose its token.
  const std::shared_ptr<driver::node_t> after_turn = iface.wait_watch(iface.second_driver(), turned_watch);
  const std::shared_ptr<driver::node_t> waited = iface.wait_time(*after_turn, still_run_seconds(run2));
  iface.release(*waited, std::move(running));
}

}  // namespace velkor::battle::act
