// The marker and radar suborders: each waits on the action's second chain for its moment and
// brings the floor markers, the detection marks, the scope or the radar up to date there.
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/anchor_chain.h"
#include "battle/act/orders/markers/detection_suborders.h"
#include "battle/act/orders/views/display_suborders.h"
#include "battle/act/orders/markers/shot_path.h"
#include "battle/act/timing.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/act/orders/views/view_orders.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {
namespace {

constexpr double kHideMarkerLead = 0.1;

// The last instant before a moment, so the command runs ahead of everything hung on the moment.
double just_before(double moment) { return std::nextafter(moment, 0.0); }

}  // namespace

void scope_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  // The counter goes over as a weak pointer, so the pending command does not prolong its life.
  iface->show_scope(*cached_wait_time(chains.second, timing.moments[6]), value, std::weak_ptr<void>(counter),
                    flag != 0);
}

void marker_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  // `early` moves the update from moment 6 to moment 1.
  const double at = early != 0 ? timing.moments[1] : timing.moments[6];
  // The view copies what it keeps; the list only carries the set across.
  thread_local std::vector<std::int32_t> serials;
  // The list keeps its capacity from one call to the next on the same thread; assign drops the
  // previous call's serials.
  serials.assign(markers.begin(), markers.end());
  iface->marker(*cached_wait_time(chains.second, at), serials);
}

void marker_blind_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  iface->marker_blind(*cached_wait_time(chains.second, timing.moments[6]), blind != 0);
}

void reset_marker_t::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  std::shared_ptr<driver::node_t> from = cached_wait_time(chains.second, timing.moments[1]);
  // The reset hangs on the node the mode change answers, so the new mode is stored before the
  // markers are reset. With `flag` at 0 it hangs directly on moment 1 and the mode stays as it
  // was.
  if (flag != 0) from = iface->set_marker_mode(*from, static_cast<std::int32_t>(flags));
  // The set merges duplicates: objects 4, 9, 4 ask for 4 and 9 once each.
  iface->reset_marker(*from, std::set<std::int32_t>(objects.begin(), objects.end()));
}

void update_marker_t::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  // NaN stands for "no time given" and selects moment 1; it needs isnan because NaN compares
  // unequal even to itself. Any other value is a wait counted from moment 8: with moment 8 at 3.0
  // and a time of 0.5 the refresh comes at 3.5.
  std::shared_ptr<driver::node_t> from = std::isnan(time)
                                             ? cached_wait_time(chains.second, timing.moments[1])
                                             : iface->wait_time(*cached_wait_time(chains.second, timing.moments[8]), time);
  // Here `shown` decides whether the marker mode is changed and `serial` is the mode stored; the
  // refresh then follows that change.
  if (shown != 0) from = iface->set_marker_mode(*from, serial);
  iface->refresh_floor_marks(*from, flag != 0);
}

void update_detect_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  // The time is the nearest double below moment 1, so it sorts ahead of it without a visible gap.
  // A moment of exactly 0 has no earlier instant and stays 0.
  iface->set_marker_mode(*cached_wait_time(chains.second, just_before(timing.moments[1])),
                         static_cast<std::int32_t>(flags));
}

void touch_ladar_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  std::vector<std::uint32_t> touched;
  touched.reserve(cells.size());
  for (const stratum::grid_no cell : cells) touched.push_back(static_cast<std::uint32_t>(cell));
  iface->touch_radar(*cached_wait_time(chains.second, just_before(timing.moments[2])), std::move(touched));
}

void hide_marker_t::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  // Locked once, so the test and the pointer handed on concern the same object. An empty or
  // expired watch hangs no command, and the view gets only a weak pointer, which leaves the
  // watch's lifetime to its owners.
  const std::shared_ptr<void> live = watch.lock();
  if (!live) return;
  double at = timing.moments[1] - kHideMarkerLead;
  // An early moment 1 would give a negative time: 0.05 less the lead of 0.1 is -0.05, which
  // becomes 0.
  if (at < 0.0) at = 0.0;
  iface->hide_marker(*cached_wait_time(chains.second, at), unit, std::weak_ptr<const void>(live));
}

std::shared_ptr<hide_marker_t> make_hide_marker(std::int32_t unit, std::weak_ptr<void> watch) {
  return std::make_shared<hide_marker_t>(unit, std::move(watch));
}

}  // namespace velkor::battle::act
