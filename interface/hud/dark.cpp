/*
 * Darkens the scene by stepping a level through fade in, hold and fade out, and writing it into
 * the shared render states. advance chooses the level, while apply alone touches the states: it
 * takes a light slot at the first positive level, gives it back at zero and recomputes the ambient
 * colour. Clearing held starts the fade out on the next running advance. The states are locked for
 * each write, so nothing is written once their scene has gone.
 */
#include "interface/hud/dark.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "scene3d/render_state.h"
#include "vlib/math/small_math.h"

namespace velkor::Interface {
namespace {

bool same_colour(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

std::uint32_t darkened_byte(std::uint32_t byte, double level) {
  // Adding 0.5 before truncating rounds halves up: byte 5 at level 0.5 gives 2.5, then 3. A level
  // above 1 gives a negative number, which the clamp turns into 0.
  const double scaled = std::trunc((1.0 - level) * static_cast<double>(byte) + 0.5);
  return static_cast<std::uint32_t>(std::clamp(scaled, 0.0, 255.0));
}

}  // namespace

D3DCOLOR darkened_ambient(D3DCOLOR ambient, double level) {
  // Each result fits in a byte, so the shifted parts cannot overlap: 0xFF804020 at level 0.5
  // becomes 0xFF402010.
  return (ambient & 0xFF000000u) | darkened_byte((ambient >> 16) & 0xFFu, level) << 16 |
         darkened_byte((ambient >> 8) & 0xFFu, level) << 8 | darkened_byte(ambient & 0xFFu, level);
}

dark_t::dark_t(std::weak_ptr<render_state_t> states, double target) : target(target), states(std::move(states)) {
  light.Type = D3DLIGHT_DIRECTIONAL;
}

void dark_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  phase_time += state.elapsed;
  switch (phase) {
    case fading_in:
      if (!held) {
        // The fade out starts from the full target even if the fade in was cut short: with target
        // 0.6 released at level 0.2, the next level is 0.6.
        phase_time = 0.0;
        phase = fading_out;
        fade_out_step();
        return;
      }
      if (phase_time < fade_in_time) {
        level = target == 0.0 ? 0.0 : target * phase_time / fade_in_time;
      } else {
        phase_time = 0.0;
        phase = holding;
        level = target;
      }
      apply();
      return;
    case holding:
      if (held) {
        // Repeated on every running frame although the level is constant, because the light has to
        // follow the camera.
        apply();
        return;
      }
      phase_time = 0.0;
      phase = fading_out;
      fade_out_step();
      return;
    case fading_out:
      fade_out_step();
      return;
    case done:
      // Reached one running advance after level zero was applied.
      suicide();
      return;
  }
}

void dark_t::fade_out_step() {
  if (phase_time < fade_out_time) {
    // With target 0.6, 0.5 s into the 1.5 s fade gives 0.4.
    level = target == 0.0 ? 0.0 : target + (phase_time / fade_out_time) * (0.0 - target);
  } else {
    phase_time = 0.0;
    phase = done;
    level = 0.0;
  }
  apply();
}

void dark_t::on_suicide(bool) {
  // An end can come in the middle of a fade, so the light and ambient colour are put back first;
  // apply does nothing once attached is false.
  level = 0.0;
  apply();
  attached = false;
}

// The ambient colour is scaled from the scene's default each time, never from the value found:
// the scene does not restore it between frames, so scaling what is there would compound.
void dark_t::apply() {
  if (!attached) return;
  const std::shared_ptr<render_state_t> block = states.lock();
  if (!block) return;
  SFieldSetting& current = block->data->current;
  if (!(level > 0.0)) {
    if (light_slot >= 0) {
      // Switched off before the slot number is forgotten, or the light would stay on.
      current.light_enabled[light_slot] = 0;
      light_slot = -1;
    }
    current.ambient = block->data->base.ambient;
    return;
  }
  if (light_slot < 0) light_slot = block->free_light();
  const graphic::raw_camera_t& camera = current.camera;
  const point3_t point = spherical_point(camera.yaw, camera.pitch, -camera.distance);
  // The target cancels out apart from rounding, so yaw, pitch and distance set the direction.
  const D3DVECTOR direction{(camera.targetX + point.x) - camera.targetX, (camera.targetY + point.y) - camera.targetY,
                            (camera.targetZ + point.z) - camera.targetZ};
  const bool turned = direction.x != light.Direction.x || direction.y != light.Direction.y ||
                      direction.z != light.Direction.z;
  if (turned) light.Direction = direction;
  const float strength = static_cast<float>(level);
  // Negative components make the light subtract from the lit surfaces.
  const D3DCOLORVALUE colour{-strength, -strength, -strength, 0.0f};
  bool store = turned;
  if (!same_colour(light.Ambient, colour)) {
    light.Diffuse = light.Ambient = colour;
    store = true;
  }
  // Without a free slot only the ambient colour darkens. The light is stored again only when
  // changed, but enabled each time.
  if (light_slot >= 0) {
    if (store) block->set_light(static_cast<unsigned>(light_slot), light);
    current.light_enabled[light_slot] = 1;
  }
  current.ambient = darkened_ambient(block->data->base.ambient, level);
}

}  // namespace velkor::Interface
