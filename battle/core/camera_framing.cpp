// Scripts' camera framing: at the boss group or a point with an orbit, a field of view and a
// light, and back at the player. Only commands are queued; the camera eases when they play.
#include <cfloat>
#include <cmath>
#include <vector>

#include "battle/core/system.h"
#include "battle/unit/player.h"
#include "scene/core/stepping_core.h"

namespace velkor::battle {

namespace {

// NaN marks a value that was not given. It compares unequal even to itself, so the code tests for
// it with std::isnan.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::function<camera_facts_t(system_t&)>& installed_camera_facts() {
  static std::function<camera_facts_t(system_t&)> source;
  return source;
}

// An installed source wins. Otherwise the raw camera fills both the raw and the base values, so a
// return to the base then aims at where the camera stands now. With neither, the facts keep their
// defaults.
camera_facts_t facts_of(system_t& system) {
  if (installed_camera_facts()) return installed_camera_facts()(system);
  camera_facts_t facts;
  if (system.raw_camera) {
    facts.raw = *system.raw_camera;
    facts.base_yaw = facts.raw.yaw;
    facts.base_pitch = facts.raw.pitch;
    facts.base_distance = facts.raw.distance;
    facts.eye_distance = facts.raw.distance;
  }
  return facts;
}

}  // namespace

void install_camera_facts(std::function<camera_facts_t(system_t&)> source) { installed_camera_facts() = std::move(source); }

// Widens the field of view on a screen narrower than the reference and leaves it alone on an equal
// or wider one. With 16:9 against 4:3, rho is 1.333, u about 0.224, m about 1.909 and the factor
// about 1.175. A rho of 256/81 gives u = 1 and a factor of 1.5.
float narrow_screen_fov(float fov, double reference_aspect, double current_aspect) {
  if (!(reference_aspect > current_aspect)) return fov;
  const double rho = reference_aspect / current_aspect;
  const double u = (std::pow(rho, 0.25) - 1.0) / (std::pow(256.0 / 81.0, 0.25) - 1.0);
  const double m = 1.0 + (std::pow(1.5, 4.0) - 1.0) * u;
  const auto factor = static_cast<float>(std::pow(m, 0.25));
  return fov * factor;
}

// The result tells whether a player was found, not whether anything was queued: without a player
// the commands still go out, with a NaN target.
bool system_t::look_player(float lag) {
  if (!view) return false;
  if (core::stepping::skip_requested()) lag = 0.0f;
  driver::container_t& queue = view->first_driver();
  view->end_regard(queue);
  // Ownership moves into the queued release and the member is left empty, so the next look_boss
  // with a light makes a new holder.
  if (framing_light) {
    std::shared_ptr<void> light = std::move(framing_light);
    framing_light.reset();
    view->release(queue, std::move(light));
  }
  view->set_lens(queue, kNaN, kNaN, lag);
  const std::shared_ptr<unit::player_unit_t> player = get_player();
  if (player) {
    const world_point_t centre = rect_center_to_world(player->area);
    view->look_at(queue, centre.x, centre.y, centre.z, lag);
  } else {
    view->look_at(queue, kNaN, kNaN, kNaN, lag);
  }
  // look_boss sets this flag when it glides the orbit away, and only then are the base angles and
  // distance put back. Otherwise the orbit command carries NaN for all three.
  if (orbit_moved) {
    orbit_moved = false;
    const camera_facts_t facts = facts_of(*this);
    if (lag > 1.0f) view->move_orbit(queue, facts.base_yaw, facts.base_pitch, facts.base_distance, lag);
    else view->set_orbit(queue, facts.base_yaw, facts.base_pitch, facts.base_distance, lag);
  } else {
    // Only the orbit gets this substitute lag; the lens and target commands above were already
    // queued with the NaN.
    if (std::isnan(lag)) lag = 1.5f * facts_of(*this).default_distance_lag;
    view->set_orbit(queue, kNaN, kNaN, kNaN, lag);
  }
  return player != nullptr;
}

// With target 0, x, y and z are world coordinates; with any other target they are offsets from the
// centre of the boss group. A false return can come after the end of the regard and the light were
// queued.
bool system_t::look_boss(std::int32_t target, float x, float y, float z, float yaw, float pitch, float distance,
                         float fov, float light, float lag) {
  if (!view) return false;
  driver::container_t& queue = view->first_driver();
  view->end_regard(queue);
  const camera_facts_t facts = facts_of(*this);
  if (!std::isnan(light)) {
    D3DLIGHT9 description{};
    description.Type = static_cast<D3DLIGHTTYPE>(1);
    description.Diffuse = {light, light, light, 1.0f};
    description.Position = {kNaN, kNaN, kNaN};
    const float r = std::isnan(distance) ? facts.eye_distance : distance;
    // The range is the squared distance, so 10 gives 100, capped at the largest range Direct3D 9
    // accepts.
    description.Range = std::min(r * r, std::sqrt(FLT_MAX));
    // The other two attenuation terms stay 0, so brightness falls off as one over the distance.
    description.Attenuation1 = 1.0f;
    if (!framing_light) framing_light = std::make_shared<int>(0);
    view->held_light(queue, framing_light, description, 0.5, 0.5);
  }

  world_point_t point{0.0f, 0.0f, 0.0f};
  if (target == 0) {
    // Each given coordinate replaces the player's on its own axis; without a player the missing
    // ones stay 0.
    if (const std::shared_ptr<unit::unit_t> player = player_cache.lock()) point = rect_center_to_world(player->area);
    if (!std::isnan(x)) point.x = x;
    if (!std::isnan(y)) point.y = y;
    if (!std::isnan(z)) point.z = z;
  } else {
    std::vector<D3DXVECTOR3> corners;
    for (const auto& [serial, unit] : units) {
      // Written as a negated comparison so that a NaN hit point value also leaves the unit out.
      if (!unit || (unit->type & 0x200) == 0 || !(unit->get_raw_hp() >= 1.0)) continue;
      const grid_rect_t& a = unit->area;
      // x1 and z1 lie one past the area, hence the minus 1; a one-cell unit adds its cell four
      // times.
      for (const auto& [cx, cz] : {std::pair{a.x0, a.z0}, std::pair{a.x0, a.z1 - 1}, std::pair{a.x1 - 1, a.z0},
                                   std::pair{a.x1 - 1, a.z1 - 1}})
        corners.emplace_back(static_cast<float>(cx), 0.0f, static_cast<float>(cz));
    }
    if (corners.empty()) return false;
    D3DXVECTOR3 centre;
    float radius = 0.0f;
    if (D3DXComputeBoundingSphere(corners.data(), static_cast<std::uint32_t>(corners.size()), 12, &centre, &radius) < 0)
      return false;
    float cx = centre.x;
    float cz = centre.z;
    // The offsets are added in grid cells, before the conversion to world space, while y is scaled
    // by 5: a y of 2 gives a height of 10.
    if (!std::isnan(x) && x != 0.0f) cx += x;
    if (!std::isnan(z) && z != 0.0f) cz += z;
    const float height = std::isnan(y) ? kNaN : y * 5.0f;
    point = grid_to_world({cx, cz}, height);
  }

  if (!std::isnan(fov)) fov = narrow_screen_fov(fov, facts.reference_aspect, facts.current_aspect);
  if (core::stepping::skip_requested()) lag = 0.0f;
  view->look_at(queue, point.x, point.y, point.z, lag);
  if (!std::isnan(fov)) view->set_fov(queue, fov, lag);
  // If one orbit value is given, the missing ones are taken from the raw camera as it is now, not
  // as it will be when the queue plays. With none given, no orbit command is queued.
  if (!std::isnan(yaw) || !std::isnan(pitch) || !std::isnan(distance)) {
    if (std::isnan(yaw)) yaw = facts.raw.yaw;
    if (std::isnan(pitch)) pitch = facts.raw.pitch;
    if (std::isnan(distance)) distance = facts.raw.distance;
    if (lag > 1.0f) {
      view->move_orbit(queue, yaw, pitch, distance, lag);
      orbit_moved = true;
    } else {
      view->set_orbit(queue, yaw, pitch, distance, lag);
    }
  }
  return true;
}

}  // namespace velkor::battle
