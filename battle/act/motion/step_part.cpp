/*
 * Makes the user, the chosen subjects or both take a short step and come back. Planning only marks
 * the timing record as having a step; emitting works out one shared duration from the moments and
 * then issues a step command per unit on the first chain. The length, arc and target of a step
 * depend on the unit's size, so big units clear their own bulk. Nothing is emitted when the action
 * has an object motion.
 */
#include "battle/act/motion/step_part.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "battle/act/action.h"
#include "battle/act/runner.h"
#include "battle/act/timing.h"
#include "battle/core/view.h"
#include "battle/unit/object.h"
#include "vlib/tree/value_cursor.h"

namespace velkor::battle::act {

namespace {

constexpr std::uint32_t kApproach = 1u << 23;
constexpr std::uint32_t kKeepSize = 1u << 27;
// Units whose figures stand tall hop higher.
constexpr std::int32_t kTallTraits = 0x40C;

// A unit without info counts as one cell, which keeps it out of the big-unit scaling.
std::int32_t size_in_cells(const subject_t& snapshot) {
  return snapshot.info != nullptr ? unit::info_int(snapshot.info, 0x10) : 1;
}

float sign_of(float value) { return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f; }

}  // namespace

// Picks the moment of the return, adds the hold and caps the sum at moment 8. With return_at 3,
// moment 2 at 1.0, hold 0.25, moment 8 at 1.1 and time 0.4, the end is 1.1 and the result 0.7. A
// part starting after the end gets 0.
double step_duration(const timing_t& timing, std::int32_t return_at, double hold_time, double time) {
  const auto& moments = timing.moments;
  double back = moments[8];
  if (return_at == 1) back = moments[9] + moments[1];
  if (return_at == 2) back = moments[6];
  if (return_at == 3) back = moments[2];
  const double end = std::min(back + hold_time, moments[8]);
  return std::max(end - time, 0.0);
}

float step_length(float distance, std::int32_t size, bool keep_size, std::int32_t user_direction) {
  if (size < 2 || keep_size) return distance;
  // For size 3 and distance 0.45 this is 3 + 0.45 - 1.5 = 1.95; distance -0.45 gives -1.95, and 0
  // stays 0.
  float length = sign_of(distance) * (static_cast<float>(size) + std::fabs(distance) - 1.5f);
  // Odd directions lengthen the step by the cube root of 2, about 1.26, so 1.95 becomes about
  // 2.46.
  if ((user_direction & 1) != 0) length = sign_of(length) * std::fabs(length) * std::pow(2.0f, 0.33333334f);
  return length;
}

step_t::step_t(value_cursor_t& items, std::uint32_t modifiers)
    : arc_a(items.read_float(0.0f)),
      arc_b(items.read_float(NAN)),
      go_time(items.read_double(0.1)),
      back_time(items.read_double(NAN)),
      hold_time(items.read_double(0.25)),
      return_at(items.read_int(1)),
      distance(items.read_float(0.45f)),
      selectors(step_selectors(modifiers)),
      approach((modifiers & kApproach) != 0),
      keep_size((modifiers & kKeepSize) != 0) {}

void step_t::plan(runner_t& /*runner*/, action_t& /*action*/, double /*time*/, timing_t& timing) const {
  timing.step = true;
}

void step_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time,
                  const timing_t& timing, const motion_t& /*motion*/, bool has_object_motion) const {
  if (has_object_motion) return;
  Interface::interface_t& iface = *runner.iface;
  const double duration = step_duration(timing, return_at, hold_time, time);
  const std::int32_t user_direction = action.user.direction;

  const auto make_step = [&](const subject_t& snapshot, std::int32_t direction, std::optional<float_point_t> point) {
    const std::int32_t size = size_in_cells(snapshot);
    float a = arc_a;
    float b = arc_b;
    // Arcs grow with the square root of the size: size 4 doubles them. A NaN `arc_b` stays NaN
    // through the scaling.
    if (size >= 2) {
      a *= std::sqrt(static_cast<float>(size));
      b *= std::sqrt(static_cast<float>(size));
    } else if ((snapshot.side_word & kTallTraits) != 0) {
      a *= std::sqrt(2.0f);
      b *= std::sqrt(2.0f);
    }
    const float_point_t cell = grid_point_to_float({snapshot.to_area.x0, snapshot.to_area.z0});
    std::optional<float_point_t> target;
    float length = 1.0f;
    if (point) {
      const float_point_t centre = rect_center(snapshot.to_area);
      // With a point, `distance` is a fraction of the way to it: from centre 2 towards 12 at 0.45
      // the target is 6.5. The length then stays 1.
      target = float_point_t{centre.x + distance * (point->x - centre.x), centre.z + distance * (point->z - centre.z)};
    } else {
      // Subjects may use the user's direction here, because the opposite one is four further on
      // and stays odd or even.
      length = step_length(distance, size, keep_size, user_direction);
    }
    return iface.step(*nodes.first, snapshot.serial, cell, direction, std::nullopt, a, b, go_time, back_time, length,
                      nullptr, duration, target);
  };

  if (selectors.user) {
    const auto step = make_step(action.user, user_direction, std::nullopt);
    iface.wait_time(*step, 0.1);
  }
  if (!selectors.plain && !selectors.marked && !selectors.hit) return;
  std::optional<float_point_t> approach_point;
  if (approach) approach_point = rect_center(action.user.to_area);
  // Subjects step in the opposite of the user's direction: 6 becomes 2. A direction outside 0 to 7
  // gives -1.
  const std::int32_t away = user_direction >= 0 && user_direction < 8 ? (user_direction + 4) % 8 : -1;
  const std::int32_t user_size = size_in_cells(action.user);
  for (const subject_t& subject : action.subjects) {
    if (!selects(selectors, subject_class(subject.missed != 0, subject.hit_level, subject.cue_source != nullptr))) continue;
    const std::int32_t size = size_in_cells(subject);
    // A subject of the user's own size takes the plain directional step even when approaching is
    // asked for.
    if (!approach_point || size == user_size) {
      make_step(subject, away, std::nullopt);
      continue;
    }
    // Moves the point by half the size difference on both axes: size 3 against a user of 1 lowers
    // it by 1, and size 1 against 3 raises it by 1.
    const float k = static_cast<float>(size - user_size) * 0.5f;
    make_step(subject, away, float_point_t{approach_point->x - k, approach_point->z - k});
  }
}

}  // namespace velkor::battle::act
