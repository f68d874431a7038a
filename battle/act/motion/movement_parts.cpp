/*
 * Turns movement data into chains of interface commands, where a command returned by one call
 * becomes the anchor of the next and so sets the order on screen. The user's walk also has a
 * planning step, which pushes the action's moments later; its emit expects the timing record
 * already shifted that way. The walk, the out-and-back and the warp hang on the first chain, while
 * the toss, the lift and the fall hang on the second. The walk and the out-and-back emit nothing
 * when the action has an object motion; the other parts ignore that flag.
 */
#include "battle/act/motion/movement_parts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/runner.h"
#include "battle/act/timing.h"
#include "battle/core/view.h"
#include "battle/stratum/grid.h"
#include "battle/unit/object.h"
#include "vlib/tree/value_cursor.h"

namespace velkor::battle::act {

namespace {

constexpr std::int32_t kLandingEffect = 41;
constexpr std::int32_t kImpactEffect = 40;
// Height at which a falling unit is placed before it is brought down.
constexpr float kLiftedHeight = 60.0f;
constexpr double kSettleWait = 0.05;

using command_t = Interface::interface_t::command_t;

// An invalid coordinate becomes NaN instead of a huge number, and later additions leave it NaN, so
// the mark survives a shift.
float float_coordinate(std::int32_t value) {
  return value == kInvalidCoordinate ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(value);
}

float_point_t top_left(const grid_rect_t& area) { return {float_coordinate(area.x0), float_coordinate(area.z0)}; }

bool is_hud_unit(std::int32_t traits) { return (traits & 1) != 0; }

// Puts each unit moved along with another on its first (or second) cell, behind `where`.
template <typename Relocations>
void locate_relocated(Interface::interface_t& iface, Interface::interface_t::where_t& where,
                      const Relocations& relocations, bool second) {
  // Each unit hangs directly on `where`, not on the unit before it, so the order of the collection
  // does not matter for timing.
  for (const auto& [unit, cells] : relocations) {
    const grid_point_t cell = second ? cells.second : cells.first;
    iface.locate(where, unit, cell.x, cell.z);
  }
}

// Dust and impact as a unit lands on the area.
command_t land_effects(Interface::interface_t& iface, const command_t& after, std::int32_t unit,
                       const grid_rect_t& area) {
  // The short wait separates the end of the descent from the dust; the impact then hangs behind
  // the dust command.
  const command_t settled = iface.wait_time(*after, kSettleWait);
  const command_t dust = iface.play_effect(*settled, kLandingEffect, area, unit, area);
  return iface.play_effect(*dust, kImpactEffect, area, unit, area);
}

}  // namespace

// Members are initialised in the order the class declares them, and each read advances the same
// cursor, so reordering the fields in the header would change which data value each one receives.
// The same holds for the other constructors here that read several values.
user_move_t::user_move_t(value_cursor_t& items)
    : end_at(items.read_int(1)),
      margin(items.read_double(0.0)),
      hop(items.read_float(0.0f)),
      puffs(items.read_bool(false)) {}

// Makes room for the walk at the front of the action. It adds to the moments in place, so a second
// call on the same record would delay the action twice.
void user_move_t::plan(runner_t& /*runner*/, action_t& action, double /*time*/, timing_t& timing) const {
  const float_point_t from = rect_center(action.user.area);
  const float_point_t to = rect_center(action.user.to_area);
  const float dx = to.x - from.x;
  const float dz = to.z - from.z;
  const float distance = std::sqrt(dx * dx + dz * dz);
  // Half a second per 5 units of distance between the area centres: a distance of 4 takes 4 / 5 x
  // 0.5 = 0.4 s. A NaN distance fails the comparison and counts as no walk.
  const double walk = distance > 0.0f ? static_cast<double>(distance) / 5.0 * 0.5 : 0.0;
  if (!(walk > 0.0)) return;
  auto& moments = timing.moments;
  moments[10] = walk;
  // Must come before the loop: moment 5 keeps the undelayed moment 0. With a walk of 0.4 and
  // moment 0 at 0.5, moment 5 becomes 0.5 and moment 0 becomes 0.9.
  moments[5] = moments[0];
  for (const std::size_t moment : {0u, 1u, 2u, 3u, 8u}) moments[moment] += walk;
  auto delay = std::make_shared<timing_t::delay_t>();
  delay->lead = walk;
  // Moment 8 is already shifted here, so taking the walk off again gives its value from before the
  // delay.
  delay->until = moments[8] - walk;
  delay->name = string_t("READY");
  delay->kind = 3;
  timing.delay = std::move(delay);
}

void user_move_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time,
                       const timing_t& timing, const motion_t& /*motion*/, bool has_object_motion) const {
  // Leaves the user's movement, the walkers' and the camera commands out together when an object
  // motion is present.
  if (has_object_motion) return;
  const auto& moments = timing.moments;
  double end = moments[8];
  switch (end_at) {
    case 0: end = 0.0; break;
    case 1: end = moments[0]; break;
    case 2: end = moments[1]; break;
    case 3: end = moments[6]; break;
    case 4: end = moments[2]; break;
    default: break;
  }
  // The margin may stretch the walk past the chosen moment but not past moment 8. With moment 0 at
  // 0.9, margin 0.1 and a later moment 8, the walk ends at 1.0; a part starting at 0.3 gets 0.7 s,
  // and one starting at 1.2 gets 0 instead of a negative duration.
  const double until = std::min(end + margin, moments[8]);
  const double duration = until - time < 0.0 ? 0.0 : until - time;

  Interface::interface_t& iface = *runner.iface;
  driver::node_t& anchor = *nodes.first;
  const user_t& user = action.user;
  const bool followed = is_hud_unit(user.side_word);
  // The follow is asked for before the move commands are issued, and is ended below behind the
  // user's own move.
  if (followed) iface.regard(anchor, user.serial);
  // Walkers share the user's anchor and duration, so they move alongside the user, but without
  // puffs or hop.
  for (const auto& [walker, cell] : action.walkers) iface.move2(anchor, walker, cell.x, cell.z, -1, duration, false, 0.0f);
  const command_t walked =
      iface.move2(anchor, user.serial, user.to_area.x0, user.to_area.z0, -1, duration, puffs, hop);
  if (!followed) return;
  const command_t ended = iface.end_regard(*walked);
  const world_point_t centre = rect_center_to_world(user.to_area);
  iface.look_at_sphere(*ended, user.serial, centre.x, centre.y, centre.z, std::numeric_limits<float>::quiet_NaN());
}

recipro_t::recipro_t(value_cursor_t& items)
    : mode(items.read_int(0)),
      out_time(items.read_double(0.0)),
      stay_time(items.read_double(0.0)),
      back_time(items.read_double(0.0)),
      shift_x(items.read_float(0.0f)),
      shift_y(items.read_float(0.0f)) {}

void recipro_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                     const timing_t& /*timing*/, const motion_t& /*motion*/, bool has_object_motion) const {
  if (has_object_motion) return;
  const user_t& user = action.user;
  // The two modes start from different references: mode 1 from the middle of the looked-at area,
  // the others from the top-left corner of the user's destination. The shifts are then added to
  // that point.
  float_point_t point = mode == 1 ? rect_center(action.look_area) : top_left(user.to_area);
  // A NaN shift leaves its axis alone; without the test it would turn the whole coordinate into
  // NaN.
  if (!std::isnan(shift_x)) point.x += shift_x;
  if (!std::isnan(shift_y)) point.z += shift_y;
  runner.iface->recipro(*nodes.first, user.serial, user.to_area.x0, user.to_area.z0, point, out_time, stay_time,
                        back_time);
}

toss_t::toss_t(value_cursor_t& items)
    : height(items.read_float(1.0f)), time(items.read_double(1.0)), share(items.read_double(1.0)) {
  // Two more floats follow in the data; the toss does not use them.
}

void toss_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                  const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  runner.iface->toss(*nodes.second, action.user.serial, height, share, time);
}

rise_t::rise_t(value_cursor_t& items) : rate(items.read_double(1.0)) {}

void rise_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                  const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  Interface::interface_t& iface = *runner.iface;
  const user_t& user = action.user;
  // Units moved along with the user go to their first cells on the same anchor as the dust; the
  // launch itself waits behind the dust command.
  locate_relocated(iface, *nodes.second, user.relocations, false);
  const command_t lit = iface.play_effect(*nodes.second, kLandingEffect, user.area, user.serial, user.area);
  iface.launch(*lit, user.serial, rate);
}

fall_t::fall_t(value_cursor_t& items)
    : drop_rate(items.read_double(1.0)),
      pause(items.read_double(0.0)),
      land_time(items.read_double(0.5)),
      land_height(items.read_float(1.0f)) {}

// Builds one long chain: place the unit high above the looked-at area, bring it down, show the
// landing, pause, step back to the destination and raise dust there. Each command takes the
// previous one as its anchor, so dropping a link means re-anchoring the next.
void fall_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                  const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  Interface::interface_t& iface = *runner.iface;
  const user_t& user = action.user;
  float_point_t stand = rect_center(user.to_area);
  float_point_t fall = rect_center(action.look_area);
  if (user.info != nullptr) {
    // A centre lies half a cell past the top-left cell for each cell beyond the first; the unit
    // stands on its top-left cell.
    const float half = (static_cast<float>(unit::info_int(user.info, 0x10)) - 1.0f) * 0.5f;
    stand = {stand.x - half, stand.z - half};
    fall = {fall.x - half, fall.z - half};
  }
  locate_relocated(iface, *nodes.second, user.relocations, false);
  const command_t placed = iface.place_at(*nodes.second, user.serial, fall.x, fall.z, kLiftedHeight);
  const command_t fallen = iface.subside(*placed, user.serial, drop_rate);
  const command_t landed = land_effects(iface, fallen, user.serial, user.area);
  const command_t paused = iface.wait_time(*landed, pause);
  const command_t stepped = iface.stepback(*paused, user.serial, stand, user.direction, land_height, land_time);
  iface.play_effect(*stepped, kLandingEffect, user.to_area, user.serial, user.to_area);
}

warp_t::warp_t(value_cursor_t& items) : mode(items.read_int(0)) {}

void warp_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                  const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  // Any other mode emits nothing at all.
  if (mode != 1 && mode != 2) return;
  Interface::interface_t& iface = *runner.iface;
  for (const subject_t* subject : action.hit_subjects) {
    // Restarts from the shared anchor for every subject, so the subjects vanish or appear side by
    // side instead of one after another.
    command_t last = nodes.first;
    // Vanishing works with the old positions, the first cells and `area`; appearing below works
    // with the new ones, the second cells and `to_area`.
    if (mode == 1) {
      locate_relocated(iface, *last, subject->relocations, false);
      last = iface.locate(*last, subject->serial, subject->area.x0, subject->area.z0);
      last = iface.play_effect(*last, kLandingEffect, subject->area, subject->serial, subject->area);
      iface.launch(*last, subject->serial, 1.0);
      continue;
    }
    // For a subject with this bit set, the camera's follow ends and its view turns to the
    // destination before the unit is located there.
    if (is_hud_unit(subject->side_word)) {
      last = iface.end_regard(*last);
      const world_point_t centre = rect_center_to_world(subject->to_area);
      const float keep = std::numeric_limits<float>::quiet_NaN();
      last = iface.look_at(*last, centre.x, keep, centre.z, keep);
    }
    locate_relocated(iface, *last, subject->relocations, true);
    last = iface.locate(*last, subject->serial, subject->to_area.x0, subject->to_area.z0);
    // The landing effects hang behind this descent, so dust and impact do not show before it in
    // the chain.
    last = iface.subside(*last, subject->serial, 1.0);
    land_effects(iface, last, subject->serial, subject->to_area);
  }
}

}  // namespace velkor::battle::act
