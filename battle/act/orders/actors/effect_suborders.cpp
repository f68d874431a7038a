// The effect, shake, sound and footer suborders: one command each on the action's second chain,
// at the moment its flags pick.
#include <memory>
#include <string>
#include <vector>

#include "battle/act/anchor_chain.h"
#include "battle/act/orders/views/display_suborders.h"
#include "battle/act/orders/actors/effect_suborders.h"
#include "battle/act/orders/deaths/removal_orders.h"
#include "battle/act/timing.h"
#include "battle/core/view.h"
#include "battle/stratum/grid.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {
namespace {

// Both helpers fall back to moment 1 and differ only in the late choice, 8 or 6.
double moment_8_or_1(const timing_t& timing, bool late) { return late ? timing.moments[8] : timing.moments[1]; }
double moment_6_or_1(const timing_t& timing, bool late) { return late ? timing.moments[6] : timing.moments[1]; }

}  // namespace

void shake_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  // The lead counts in shake lengths, not seconds: with moment 6 at 2.0, a length of 0.4 and a
  // lead of 0.5, the shake starts at 1.8.
  const double at = moment_6_or_1(timing, flag != 0) - lead * length;
  iface->shake(*cached_wait_time(chains.second, at), static_cast<float>(strength), length);
}

std::shared_ptr<shake_so> make_shake_so(double strength, double length, std::uint8_t late, double lead) {
  // The constructor takes the late flag before the length, the reverse of this function's
  // parameters. Numbers convert silently, so a swap would still compile. The lead is no
  // constructor argument and is set afterwards.
  auto made = std::make_shared<shake_so>(strength, late, length);
  made->lead = lead;
  return made;
}

void singly_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  // The delay is added to the chosen moment, so moment 1 at 0.5 with a delay of 0.2 starts the
  // effect at 0.7.
  iface->play_effect(*cached_wait_time(chains.second, moment_8_or_1(timing, flag) + delay), effect, first, serial,
                     second);
}

void effect_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  // One centre serves as both point lists, and its grid cell is the only cell passed.
  const float_point_t centre = rect_center(area);
  const grid_point_t cell = to_grid_point(centre);
  iface->directed_effect_to_cells(*cached_wait_time(chains.second, moment_8_or_1(timing, late != 0) + offset),
                                  effect, area, serial, facing, {centre}, {centre}, {cell});
}

void sound_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  // A null sound is passed as an empty string, never dereferenced.
  iface->play_sound(*cached_wait_time(chains.second, moment_6_or_1(timing, late != 0)), sound ? *sound : std::string(),
                    volume);
}

void footer_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  // No flag here: the footer text waits for moment 8.
  iface->footer_text(*cached_wait_time(chains.second, timing.moments[8]), serial, text ? *text : std::string());
}

}  // namespace velkor::battle::act
