/*
 * Carries one actor's figure to a partner, holds it there and later returns it. pre_render places
 * the figure according to the state, which runs from approaching through attached and releasing to
 * finished, while advance counts the time and cleans up at the end. finish either starts the
 * release or, when immediate, drops everything on the spot. The actors and the figure are watched
 * through weak references because they may go away in mid-hug, so the raw hugger pointer is used
 * only after its reference has been checked.
 */
#include "interface/hug/hug.h"

#include <cmath>

#include "battle_records/bt_config.h"
#include "interface/actor/actor.h"
#include "interface/actor/actor_info.h"
#include "interface/actor/motion_table.h"
#include "interface/actor/puppet_pose.h"
#include "interface/view/implement.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "scene3d/has_3d.h"
#include "vlib/math/small_math.h"

namespace velkor::Interface {
namespace {

constexpr std::uint32_t kHugMotionKind = 5;
constexpr std::int32_t kHugMotionPriority = 5;
constexpr std::int32_t kHugReleaseNumber = 5;
constexpr float kHugCellSize = 5.0f;
constexpr float kHugDegree = 0.017453292f;
constexpr float kHugPi = 3.14159265f;
constexpr float kHugGroundSnap = 0.01f;
// Starting the clock at 10 puts it past the default approach time of 0.3, so the first hold lands
// on the target without a hop.
constexpr double kHugAtOnceElapsed = 10.0;

struct hug_config_t {
  double approach_time;
  double release_time;
  float second_tilt;
};

const hug_config_t& hug_config() {
  // The settings are read once, on first use, and kept for the rest of the run.
  static const hug_config_t config{get_config_real(231, 0.3), get_config_real(232, 0.3),
                                   -get_config_float(233, 0.0f)};
  return config;
}

hug_t::params_t hug_params_of(const actor_t& partner) {
  const actorinf_t* record = partner.info();
  // NAN marks the double-scale values as not given, and hold then derives them from the plain
  // ones.
  if (record == nullptr) return {0.0f, 0.0f, NAN, NAN, 0.0f};
  return {record->hug[0], record->hug[1], record->hug[2], record->hug[3], record->hug[4]};
}

// The factor at scale ratio r: the plain value at 1, the double-scale value at 2, on a line.
float hug_scaled_factor(float plain, float doubled, float ratio) {
  if (ratio == 1.0f) return plain;
  if (plain == doubled) return plain;
  // With plain 2 and doubled 3, a ratio of 1.5 gives 2.5; a ratio below 1 continues the same line
  // downwards, so 0.5 gives 1.5.
  return plain + (doubled - plain) * (ratio - 1.0f);
}

// The hop over the straight line: 12 t (1 - t), 3.0 at its top half way.
float hug_hop(double t) {
  const double u = t + 1.0;
  // For t = 0.25, u is 1.25 and the hop 2.25. It is 0 at both ends, so it shifts neither the start
  // nor the landing.
  return static_cast<float>((12.0 * u - 4.0 * u * u - 8.0) * 3.0);
}

D3DXVECTOR3& hug_display_point_of(puppet::puppet_t& figure) { return figure.get()->position; }

}  // namespace

hug_t::hug_t(std::weak_ptr<hug_t> self, implement_t* view, actor_t& partner, actor_t& hugger, bool at_once)
    : enable_pre_shared_from_this(std::move(self)),
      partner(&partner),
      hugger(&hugger),
      partner_ref(partner.weak_from_this()),
      hugger_ref(hugger.weak_from_this()),
      figure(hugger.puppet),
      elapsed(at_once ? kHugAtOnceElapsed : 0.0),
      params(hug_params_of(partner)),
      pose(pose_of(partner)) {
  if (hugger.puppet) {
    const motion_entry_t& motion = motion_of(kHugMotionKind);
    hug_motion = hugger.puppet->add_passive(motion.name, kHugMotionPriority, false, false, motion.number,
                                            motion.flag ? 1 : 0);
    start = hug_display_point_of(*hugger.puppet);
    // The approach starts from height 0, whatever height the figure was displayed at.
    start.y = 0.0f;
    partner.motions.clear();
    anchor = std::make_shared<D3DXVECTOR3>(hugger.display_point());
    while (!hugger.anchors.empty() && hugger.anchors.back().expired()) hugger.anchors.pop_back();
    // The hugger's list holds the anchor weakly, so resetting the hug's own pointer is enough to
    // withdraw it. Expired entries at the back are popped first.
    hugger.anchors.push_back(anchor);
  }
  if (view == nullptr || view->core == nullptr) return;
  const std::shared_ptr<hug_t> me = shared_from_this();
  // The containers get aliases of one shared pointer, so the hug lives until the last of its
  // holders lets go.
  view->core->advancers->insert(std::shared_ptr<advancer::node_t>(me, static_cast<advancer::node_t*>(this)));
  if (view->scene != nullptr && view->scene->renders != nullptr) {
    view->scene->renders->insert(std::shared_ptr<render::node_t>(me, static_cast<render::node_t*>(this)));
  }
  view->core->owned->attach(me);
}

hug_t::pose_t hug_t::pose_of(const actor_t& actor) {
  pose_t pose;
  pose.position = actor.position();
  pose.offset = actor.offset;
  const std::array<float, 2> pair = puppet_pose::scale_pair(actor.puppet.get());
  const actorinf_t* record = actor.info();
  const float record_scale = record != nullptr ? record->size_factor : 1.0f;
  // Dividing by the record's own size leaves only the extra scaling: a figure at 3 with a size
  // factor of 1.5 has ratio 2. The size factor must not be 0.
  pose.x_ratio = pair[0] / record_scale;
  pose.y_ratio = pair[1] / record_scale;
  const bool fixed_pose = record != nullptr && (record->flags & actor_flag_fixed_pose) != 0;
  // A partner that is itself the hugger in another hug has its figure's yaw set by that hug, so
  // its stored facing is used instead.
  pose.facing = fixed_pose || actor.is_hugged() ? actor.facing : puppet_pose::yaw(actor.puppet.get()) - actor.facing_base;
  return pose;
}

void hug_t::pre_render(const render::view_capture_t&) {
  // release dereferences the raw hugger pointer, so nothing may run once the actor is gone.
  if (hugger_ref.expired()) return;
  const std::shared_ptr<puppet::puppet_t> held = figure.lock();
  if (state == approaching || state == attached) {
    hold(held.get());
  } else if (state == releasing) {
    release(held.get());
  }
}

void hug_t::hold(puppet::puppet_t* held) {
  const hug_config_t& config = hug_config();
  float tilt = -(params.angle * kHugDegree);
  // Once the partner is gone, the last pose taken stays in use and the figure holds its place.
  if (const std::shared_ptr<actor_t> alive = partner_ref.lock()) pose = pose_of(*alive);
  // Turns the figure half a circle to face the partner. The sign is chosen to keep the yaw within
  // one turn around 0: a facing of 1.0 gives about -2.14, and -1.0 gives 2.14.
  const float yaw = pose.facing < 0.0f ? pose.facing + kHugPi : pose.facing - kHugPi;

  // A missing double-scale distance is the plain one times the square root of 2, so 2 becomes
  // about 2.83; a missing height simply doubles.
  const float doubled_distance =
      std::isnan(params.double_distance) ? static_cast<float>(params.distance * std::sqrt(2.0)) : params.double_distance;
  const float doubled_height = std::isnan(params.double_height) ? params.height * 2.0f : params.double_height;
  const float distance = hug_scaled_factor(params.distance, doubled_distance, pose.x_ratio);
  const float height = hug_scaled_factor(params.height, doubled_height, pose.y_ratio);

  // A distance of 2 with an x offset of -3 puts the point 2 * 5 + 3 = 13 units ahead.
  const point3_t ahead = spherical_point(pose.facing, 0.0f, distance * kHugCellSize + std::fabs(pose.offset.x));
  const D3DXVECTOR3 target =
      D3DXVECTOR3(ahead.x, ahead.y, ahead.z) + pose.position + pose.offset + D3DXVECTOR3(0.0f, height * kHugCellSize, 0.0f);

  D3DXVECTOR3 point = target;
  if (state == approaching) {
    double t = elapsed / config.approach_time;
    // This also covers an approach time of 0, where the division above gives no usable t. The
    // state changes at once, but this frame still ends exactly on the target.
    if (elapsed >= config.approach_time) {
      t = 1.0;
      state = attached;
    }
    // At 0.15 of 0.3 seconds t is 0.5: the figure is half way, 3 units above the line and at half
    // its tilt.
    point = start + (target - start) * static_cast<float>(t);
    point.y += hug_hop(t);
    tilt *= static_cast<float>(t);
  }

  if (held != nullptr) {
    // The computed point already holds the full height, so the figure's own lift is taken out;
    // restore_and_leave puts it back from the record.
    puppet_pose::set_base_lift(held, 0.0f);
    hug_display_point_of(*held) = point;
    puppet_pose::set_yaw(held, yaw);
    puppet_pose::refresh(held);
    // The figure has one tilt control; the second tilt has nowhere to go.
    puppet_pose::set_lean(held, tilt);
  }
  if (anchor) *anchor = point;
}

void hug_t::release(puppet::puppet_t* held) {
  const hug_config_t& config = hug_config();
  const float tilt = -(params.angle * kHugDegree);
  double t = elapsed / config.release_time;
  if (elapsed >= config.release_time) {
    t = 1.0;
    state = finished;
  }
  // The hugger's display point is read afresh each time, so the landing follows an actor that
  // moves during the release.
  D3DXVECTOR3 point = start + (hugger->display_point() - start) * static_cast<float>(t);
  point.y += hug_hop(t);
  if (held != nullptr) {
    hug_display_point_of(*held) = point;
    puppet_pose::set_lean(held, tilt * static_cast<float>(1.0 - t));
  }
  if (anchor) *anchor = point;
  // The anchor goes as soon as the figure has landed; the rest is restored on the next advance.
  if (state == finished) anchor.reset();
}

void hug_t::advance(const inputter::state_t& frame) {
  // Time stops while the game is paused, so pre_render keeps computing from the same moment.
  if (frame.running) elapsed += frame.elapsed;
  // A hugger that is gone can no longer be released into place: the hug ends with it.
  if (state == finished || hugger_ref.expired()) restore_and_leave();
}

void hug_t::restore_and_leave() {
  state = finished;
  const std::shared_ptr<actor_t> alive = hugger_ref.lock();
  const std::shared_ptr<puppet::puppet_t> held = figure.lock();
  if (alive && held) {
    hug_display_point_of(*held) = alive->display_point();
    puppet_pose::set_yaw(held.get(), alive->facing);
    puppet_pose::refresh(held.get());
    puppet_pose::set_lean(held.get(), alive->lean);
    puppet_pose::set_ground_snap(held.get(), kHugGroundSnap);
    if (const actorinf_t* record = alive->info()) puppet_pose::set_base_lift(held.get(), record->base_lift);
  }
  figure.reset();
  hug_motion.reset();
  anchor.reset();
  // With hugger cleared, is_hugged answers false even if the hug object is still referenced
  // somewhere.
  hugger = nullptr;
  hugger_ref.reset();
  suicide();
}

void hug_t::finish(bool immediate) {
  // The immediate path leaves the figure where it is, so a hug started right afterwards takes it
  // over from that spot.
  if (immediate) {
    anchor.reset();
    figure.reset();
    hug_motion.reset();
    state = finished;
    suicide();
    return;
  }
  // A second call must not restart the release. The test relies on releasing and finished being
  // the last states in the enum.
  if (state >= releasing) return;
  const std::shared_ptr<puppet::puppet_t> held = figure.lock();
  if (held) held->play("HUG_OFF", kHugReleaseNumber, 0, 0, 0.0);
  state = releasing;
  // The clock and the start point are shared by approach and release, so both are set anew here; a
  // release begun in mid-approach leaves from wherever the figure is.
  elapsed = 0.0;
  if (held) start = hug_display_point_of(*held);
  hug_motion.reset();
}

}  // namespace velkor::Interface
