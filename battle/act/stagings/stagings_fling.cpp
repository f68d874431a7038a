/*
 * Stages units blown away from a centre. stage_fling starts one chain of nodes per entry at moment
 * 5, and stage_entry builds it: wait for pending work, take the unit along, fly or subside, then
 * sound, removal and text. Each step hangs behind the node the step before returned, so the order
 * of the calls is the order on screen.
 */
#include <cmath>
#include <memory>

#include "battle/act/anchor_chain.h"
#include "battle/act/stagings/stagings.h"
#include "battle/act/stagings/stagings_random.h"
#include "battle/act/timing.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"
#include "vlib/random/uniform_real_float.h"

namespace velkor::battle::act {

namespace {

constexpr float kStandHeight = 3.0f;
constexpr float kBlastHeight = 5.0f;
constexpr double kStillDistance = 0.1;

struct fling_flight_t {
  double duration = 0.0;
  float height = 0.0f;
};

// The draws come in this order: the duration's two, then the height's.
fling_flight_t draw_flight(double distance) {
  // The generator must be seeded before the first draw, and uniform_real_float below draws from
  // its state directly.
  seed_fling_generator_once();
  fling_flight_t flight;
  const double spread = uniform_real(0.1, 0.3);
  // Distance 1 gives a flight of 0.1 to 0.5 s and a height of 3 to 7; distance 32, whose 0.8 power
  // is 16, gives 1.6 to 5 s and 33 to 37.
  flight.duration = spread * std::pow(distance, 0.8) + uniform_real(0.0, 0.2);
  const float rise = 2.0f * std::pow(static_cast<float>(distance), 0.8f);
  flight.height = rise + uniform_real_float(fling_generator().state, 1.0f, 5.0f);
  return flight;
}

void stage_entry(const fling_entry_t& entry, float_point_t centre, Interface::interface_t& iface,
                 std::shared_ptr<driver::node_t> node, std::int32_t log_key_low, std::int32_t log_key_high) {
  // One token spans the whole chain: take_along receives it, hiscale holds it only weakly, and the
  // last step releases it.
  const auto token = driver::make_token();
  // The wait is added only while the pending work still lives.
  if (!entry.busy.expired()) node = iface.wait_watch(*node, entry.busy);
  node = iface.take_along(*node, entry.unit, token);
  node = iface.release(*node, entry.release_handle);
  const float_point_t target = grid_point_to_float(entry.target_cell);
  const double dx = static_cast<double>(target.x) - centre.x;
  const double dz = static_cast<double>(target.z) - centre.z;
  const double distance = std::sqrt(dx * dx + dz * dz);
  // An unset target is NaN away and only rises and sinks, like one at the centre.
  if (!(distance > kStillDistance)) {
    node = iface.set_height(*node, entry.unit, kStandHeight);
    node = iface.subside(*node, entry.unit, 1.0);
  } else {
    const fling_flight_t flight = draw_flight(distance);
    // The unit is put at the centre first, so the flight starts there wherever it stood before.
    // Toss and fly share one duration, so rise and travel end together.
    node = iface.place_at(*node, entry.unit, centre.x, centre.z, kBlastHeight);
    node = iface.hiscale(*node, entry.unit, std::weak_ptr<const void>(token), flight.height, airborne_scale(dx, dz));
    node = iface.toss(*node, entry.unit, flight.height, 1.0, flight.duration);
    node = iface.fly(*node, entry.unit, entry.target_cell.x, entry.target_cell.z, flight.duration);
  }
  // Outcome 0 lands softly and stays, 1 crashes and is erased, 2 crashes and stays; other values
  // land softly and are erased.
  const bool crashes = entry.outcome == 1 || entry.outcome == 2;
  node = crashes ? iface.play_sound(*node, "ef093", 1.0f) : iface.play_sound(*node, "sc033", 0.75f);
  if (entry.outcome != 0 && entry.outcome != 2) node = iface.erase_actor(*node, entry.unit);
  if (entry.text) node = iface.log(*node, log_key_low, log_key_high, *entry.text);
  iface.release(*node, token);
}

}  // namespace

void stage_fling(const fling_t& fling, Interface::interface_t& iface, anchor_pair_t& chains, const timing_t& timing,
                 std::int32_t log_key_low, std::int32_t log_key_high) {
  // Each entry asks for the wait at moment 5 itself, so the units fly side by side rather than one
  // after another. Entries draw their flights in list order.
  for (const fling_entry_t& entry : fling.entries)
    stage_entry(entry, fling.centre, iface, cached_wait_time(chains.second, timing.moments[5]), log_key_low,
                log_key_high);
}

}  // namespace velkor::battle::act
