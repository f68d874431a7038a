/*
 * Stages one unit's move as a chain of view commands: each command hangs on the node the previous
 * one returned, so the order of the statements is the order on the chain. The chain starts behind
 * a wait for moment 5 on the second chain. The arc, bounce and outcome of the record decide which
 * commands join it.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "battle/act/action.h"
#include "battle/act/anchor_chain.h"
#include "battle/act/stagings/stagings.h"
#include "battle/act/timing.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {

namespace {

constexpr float kLiftHeight = 3.0f;
constexpr double kFlightArc = 0.01;

}  // namespace

// The angle of the path sets the scale: dx alone gives 1.125, dz alone 1.5, and an even diagonal
// (pi/4) 0.5 * 0.375 + 1.125 = 1.3125. Signs do not matter, and no distance at all gives 1.125.
float airborne_scale(double dx, double dz) {
  const double angle = std::atan2(std::fabs(dz), std::fabs(dx));
  const double scale = angle / (std::numbers::pi / 2.0) * 0.375 + 1.125;
  return static_cast<float>(std::clamp(scale, 1.125, 1.5));
}

void stage_move(const move_record_t& move, Interface::interface_t& iface, anchor_pair_t& chains,
                const timing_t& timing, std::int32_t log_key_low, std::int32_t log_key_high) {
  const auto token = driver::make_token();
  // The blur and the hiscale get this weak reference, so they do not keep the token alive
  // themselves.
  const std::weak_ptr<const void> watched = token;
  const double flight = timing.moments[10];
  const bool flies = move.arc > kFlightArc;
  std::shared_ptr<driver::node_t> node = cached_wait_time(chains.second, timing.moments[5]);
  node = iface.set_height(*node, move.unit, kLiftHeight);
  node = iface.take_along(*node, move.unit, token);
  node = iface.release(*node, move.handle);
  if (move.thrown != 0) node = iface.blur(*node, move.unit, watched);
  if (flies && move.from_cell != move.to_cell) {
    const float scale = airborne_scale(static_cast<double>(move.to_cell.x) - move.from_cell.x,
                                       static_cast<double>(move.to_cell.z) - move.from_cell.z);
    node = iface.hiscale(*node, move.unit, watched, move.arc, scale);
  }
  // The view's toss ends where its share of the arc ends; the end height is not its to take.
  if (flies) node = iface.toss(*node, move.unit, move.arc, move.bounce, flight);
  node = iface.fly(*node, move.unit, move.to_cell.x, move.to_cell.z, flight);
  const bool lands = move.outcome == 0 || move.outcome == 3;
  // A flight with a bounce of 0.99 or more skips the subside; a move without an arc that lands
  // gets it whatever its bounce.
  if (lands && (!flies || move.bounce < 0.99)) node = iface.subside(*node, move.unit, 1.0);
  if (move.outcome == 3) node = iface.play_sound(*node, "ef093", 1.0f);
  // Outcome 3 subsides and sounds but is still erased; just outcome 0 keeps its actor, at the
  // landing cell.
  if (move.outcome == 0)
    node = iface.locate(*node, move.unit, move.landing_cell.x, move.landing_cell.z);
  else
    node = iface.erase_actor(*node, move.unit);
  node = iface.release(*node, token);
  if (!move.text.empty()) iface.log(*node, log_key_low, log_key_high, move.text);
}

}  // namespace velkor::battle::act
