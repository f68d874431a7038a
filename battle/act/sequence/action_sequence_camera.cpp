/*
 * Points the camera for one action in two passes. The first works at the start of the second chain
 * and decides whether the skill's camera hints apply; the second works shortly before the blow and
 * reads that decision, so frame_camera has to run first and the moments have to be fixed before
 * skill_camera_at_blow. Framing the focus again is not scheduled here: it is left pending on the
 * runner, where a later call of frame_camera with that runner finds it.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/sequence/action_sequence.h"
#include "battle/act/sequence/action_sequence_steps.h"
#include "battle/act/runner.h"
#include "battle/core/view.h"
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::battle::act {

namespace {

constexpr double kCameraSettle = 0.3;
// Being NaN, this compares unequal even to itself, so only an isnan test can recognise it.
constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();

struct sphere_t {
  D3DXVECTOR3 centre;
  float radius;
};

// Takes the middle of the area at half the unit's height, so an actor 1.8 high gives y = 0.9. Unit
// 0 stands for a bare spot and gives y = 0.
D3DXVECTOR3 unit_point(Interface::interface_t& iface, std::int32_t unit, const grid_rect_t& area) {
  const float height = unit != 0 ? iface.actor_size(unit, 0.0f)[1] : 0.0f;
  const world_point_t centre = rect_center_to_world(area);
  return {centre.x, height * 0.5f, centre.z};
}

// None when there is no point or the bounds are not numbers.
std::optional<sphere_t> bounding_sphere(const std::vector<D3DXVECTOR3>& points) {
  static_assert(sizeof(D3DXVECTOR3) == 12);
  sphere_t sphere{};
  if (FAILED(D3DXComputeBoundingSphere(points.data(), static_cast<std::uint32_t>(points.size()), sizeof(D3DXVECTOR3),
                                       &sphere.centre, &sphere.radius)))
    return std::nullopt;
  // A success code does not rule out NaN in the result, and a NaN centre or radius would otherwise
  // reach the camera.
  if (std::isnan(sphere.centre.x) || std::isnan(sphere.centre.y) || std::isnan(sphere.centre.z) ||
      std::isnan(sphere.radius))
    return std::nullopt;
  return sphere;
}

// Starts from a point of the caller's choice, so the list is never empty, and adds every subject,
// hit or not, at its to_area.
std::vector<D3DXVECTOR3> subject_points(sequence_t& sequence, D3DXVECTOR3 first) {
  std::vector<D3DXVECTOR3> points{first};
  for (const subject_t& subject : sequence.action.subjects)
    points.push_back(unit_point(sequence.iface, subject.serial, subject.to_area));
  return points;
}

void look_at_area(Interface::interface_t& iface, driver::node_t& where, const grid_rect_t& area, float height) {
  const world_point_t centre = rect_center_to_world(area);
  iface.look_at(where, centre.x, height, centre.z, kUnset);
}

// Ends the camera's regard behind `where` and frames the sphere there.
void look_at_sphere(Interface::interface_t& iface, driver::node_t& where, const sphere_t& sphere) {
  const auto ended = iface.end_regard(where);
  iface.look_at_sphere(*ended, 0, sphere.centre.x, sphere.centre.y, sphere.centre.z, sphere.radius);
}

// Schedules nothing; it only leaves the focus on the runner. choose_focus must have filled the
// focus unit and area before.
void regard_focus(sequence_t& sequence) {
  sequence.runner.regard_unit = sequence.focus_unit;
  sequence.runner.regard_rect = sequence.focus_area;
  sequence.runner.regard_pending = 1;
}

// With frame_camera at 0 the old regard ends and no new view is set. Otherwise a sphere around
// user and subjects is tried if the skill bits ask for it, then the user alone. All three ways end
// with the settling wait and a pending regard.
void frame_skill(sequence_t& sequence) {
  action_t& action = sequence.action;
  Interface::interface_t& iface = sequence.iface;
  driver::node_t& start = *sequence.chains.second.start;
  bool framed = false;
  if (action.frame_camera == 0) {
    iface.wait_time(*iface.end_regard(start), 0.0);
    framed = true;
  } else if (skill_bit(action, 0x57, 5) && !skill_bit(action, 0x56, 2)) {
    const user_t& user = action.user;
    if (const auto sphere = bounding_sphere(subject_points(sequence, unit_point(iface, user.serial, user.to_area)))) {
      look_at_sphere(iface, start, *sphere);
      sequence.camera_pointed = true;
      framed = true;
    }
  }
  // Also reached when the sphere was wanted but could not be computed.
  if (!framed) {
    const user_t& user = action.user;
    look_at_area(iface, *iface.end_regard(start), user.area, iface.actor_size(user.serial, 0.0f)[1] * 0.5f);
  }
  advance_chains(sequence.chains, kCameraSettle);
  regard_focus(sequence);
}

}  // namespace

void frame_camera(sequence_t& sequence) {
  action_t& action = sequence.action;
  runner_t& runner = sequence.runner;
  Interface::interface_t& iface = sequence.iface;
  const std::int32_t traits = action.user.side_word;
  // Bit 0 or bit 9 is enough. A user with 0x200 goes on to the skill tests below; one with 0x001
  // returns at the next test, but the flag stays set for skill_camera_at_blow.
  sequence.skill_camera = (traits & 0x201) != 0;
  if ((traits & 1) != 0) {
    look_at_area(iface, *iface.end_regard(*sequence.chains.second.start), action.user.area, kUnset);
    runner.regard_pending = 0;
    return;
  }
  if (sequence.skill_camera && skill_bit(action, 0x56, 1)) {
    frame_skill(sequence);
    return;
  }
  // The close is tried only while a regard is pending. If it answers false, the weaker skill hints
  // below still get their turn.
  if (runner.regard_pending != 0 && runner.close_regard(sequence.chains.second.start)) {
    advance_chains(sequence.chains, kCameraSettle);
    return;
  }
  if (!sequence.skill_camera) return;
  driver::node_t& start = *sequence.chains.second.start;
  if (skill_bit(action, 0x51, 2) && unit_bit(action.user.info, 0x47, 4)) {
    // The first subject with bit 0 set takes the view, at ground height, and the rest are ignored.
    for (const subject_t& subject : action.subjects) {
      if ((subject.side_word & 1) == 0) continue;
      look_at_area(iface, *iface.end_regard(start), subject.area, 0.0f);
      regard_focus(sequence);
      sequence.camera_pointed = true;
      break;
    }
  } else if (skill_bit(action, 0x52, 2)) {
    iface.end_regard(start);
    runner.regard_pending = 0;
  }
}

void skill_camera_at_blow(sequence_t& sequence) {
  if (!sequence.skill_camera) return;
  action_t& action = sequence.action;
  Interface::interface_t& iface = sequence.iface;
  if (skill_bit(action, 0x56, 2)) {
    // The view changes 0.2 before moment 1 but never before the chain's start: 0.5 gives 0.3, and
    // 0.1 gives 0.
    const double at = std::max(0.0, sequence.timing.moments[1] - 0.2);
    const auto wait = cached_wait_time(sequence.chains.second, at);
    if (action.frame_camera == 0) {
      iface.wait_time(*iface.end_regard(*wait), 0.0);
    } else {
      std::optional<sphere_t> sphere;
      if (skill_bit(action, 0x57, 5)) sphere = bounding_sphere(subject_points(sequence, unit_point(iface, 0, action.look_area)));
      if (sphere)
        look_at_sphere(iface, *wait, *sphere);
      else
        look_at_area(iface, *iface.end_regard(*wait), action.look_area, kUnset);
    }
    // The view set here is for the blow only, so the focus is queued again whichever branch was
    // taken.
    regard_focus(sequence);
  } else if (skill_bit(action, 0x57, 3) && !sequence.camera_pointed) {
    // Skipped when frame_camera has already pointed the camera, since ending the regard at the
    // chain's start would compete with that view.
    iface.end_regard(*sequence.chains.second.start);
    regard_focus(sequence);
  }
}

}  // namespace velkor::battle::act
