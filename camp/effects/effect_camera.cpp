/*
 * Builds a fixed view from the effect camera's key values and runs a callback with it set on the
 * device. The eye and target are computed once and kept, so later changes to the key, the
 * configured pitch or the window size have no effect. Launching and drawing both go through the
 * same wrapper, which makes a point unprojected at launch match the picture drawn later.
 */
#include "camp/effects/effect_camera.h"

#include "battle_records/bt_config.h"
#include "camp/draw/device_state_guards.h"
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_device.h"
#include "effect/resources/effect_camera.h"
#include "scene/links/scene_links.h"
#include "vlib/math/small_math.h"

namespace velkor::camp {
namespace {

constexpr int32_t kPitchConfig = 71;
constexpr double kDefaultPitchDegrees = 25.0;
constexpr float kWideAspect = 16.0f / 9.0f;
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

// Key slots of the effect camera: target 0-2, yaw 9, distance 12.
constexpr size_t kYawSlot = 9;
constexpr size_t kDistanceSlot = 12;

effect_look_at_t compute_look_at() {
  const auto& key = GetEffectCamera().current.values;
  effect_look_at_t look;
  look.target = D3DXVECTOR3(key[0], key[1], key[2]);
  const auto [width, height] = scene_links::shell().back_buffer_size();
  // A zero height, which would divide by zero, is treated as 16:9 and leaves the yaw unscaled.
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : kWideAspect;
  float yaw = -key[kYawSlot];
  // Narrower windows turn the camera further: at 4:3 the factor is (16/9) / (4/3) = 1.333, so a
  // yaw of 0.3 becomes 0.4.
  if (aspect < kWideAspect) yaw *= kWideAspect / aspect;
  const float pitch = static_cast<float>(get_config_real(kPitchConfig, kDefaultPitchDegrees)) * kDegreesToRadians;
  // The offset is relative to the target, so it is added to the target to give the eye.
  const point3_t offset = spherical_point(yaw, pitch, key[kDistanceSlot]);
  look.eye = D3DXVECTOR3(look.target.x + offset.x, look.target.y + offset.y, look.target.z + offset.z);
  return look;
}

}  // namespace

const effect_look_at_t& effect_look_at() {
  static const effect_look_at_t look = compute_look_at();
  return look;
}

void with_effect_camera(const std::function<void()>& function) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  // The callback still runs, but with the device state left as it is.
  if (device == nullptr || g_D3DApplication == nullptr) {
    function();
    return;
  }
  // Declared in reverse so that the view goes back first, then the projection, then the viewport.
  viewport_guard_t viewport_saved;
  transform_guard_t projection_saved(D3DTS_PROJECTION);
  transform_guard_t view_saved(D3DTS_VIEW);

  const effect_look_at_t& look = effect_look_at();
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &look.eye, &look.target, &up);
  // A copy, so that widening the depth range leaves the application's own viewport unchanged.
  D3DVIEWPORT9 viewport = g_D3DApplication->viewport;
  viewport.MinZ = 0.0f;
  viewport.MaxZ = 1.0f;
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &g_D3DApplication->projection);
  device->SetViewport(&viewport);
  function();
}

}  // namespace velkor::camp
