/*
 * Eases a view record toward a target and pushes its view, lights, ambient colour and fog to the
 * Direct3D device. The Ease methods run each camera or perspective value with its own speed
 * through ease_toward and report whether one is still moving. The Apply methods only read the
 * record, so they belong after the easing of a frame. light_scale acts on both the lights and the
 * ambient colour, and the eased camera distance can also shift the fog.
 */
#include "model/field_setting.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_device.h"
#include "vlib/random/random_engine.h"

namespace velkor::field {

// With factor 4 and one unit elapsed the divisor is 4 / 1 + 1 = 5, so 0 heading for 10 becomes 2.
// Two units in one call give 4 / 2 + 1 = 3 and about 3.33, near but not equal to the 3.6 of two
// single steps.
bool ease_toward(float& value, float target, float factor, double elapsed, double unit) {
  // The zero unit is caught here because it divides the elapsed time below. Time that is zero or
  // negative leaves the value where it is.
  if (unit == 0.0 || factor <= 1.0f) {
    value = target;
  } else if (elapsed > 0.0) {
    const double frames = elapsed / unit;
    const float divisor = static_cast<float>(static_cast<double>(factor) / frames + 1.0);
    value = value + (target - value) / divisor;
  }
  // The value is not snapped once it is this close, so false means near the target, not equal to
  // it.
  return std::fabs(target - value) > 0.01f;
}

float screen_aspect() {
  if (g_D3DApplication != nullptr && g_D3DApplication->device && g_D3DApplication->present.BackBufferHeight != 0) {
    return static_cast<float>(g_D3DApplication->present.BackBufferWidth) /
           static_cast<float>(g_D3DApplication->present.BackBufferHeight);
  }
  return 1280.0f / 720.0f;
}

}  // namespace velkor::field

namespace {

constexpr float kPi = 3.14159265f;

velkor::graphic::raw_camera_t camera_record(float x, float y, float z, float yaw, float pitch, float distance) {
  velkor::graphic::raw_camera_t c;
  c.targetX = x;
  c.targetY = y;
  c.targetZ = z;
  c.yaw = yaw;
  c.pitch = pitch;
  c.distance = distance;
  return c;
}

// Direct3D takes float render states as their bit pattern in a 32-bit integer: 1.0f must arrive as
// 0x3F800000, where a plain conversion would send 1.
uint32_t float_bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

SFieldSetting::SFieldSetting() {
  using velkor::field::kDegreesToRadians;
  camera_min = camera_record(-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f, 20.0f * kDegreesToRadians, 80.0f);
  camera_max = camera_record(FLT_MAX, FLT_MAX, FLT_MAX, 2.0f * kPi, 40.0f * kDegreesToRadians, 240.0f);
  // Speeds of 1 make ease_toward snap, so a fresh record jumps straight to its target until larger
  // factors are set.
  camera_speed = camera_record(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  perspective_speed = _FLDPERS{1.0f, 1.0f, 1.0f, 1.0f};
  camera = camera_record(0.0f, 0.0f, 0.0f, 0.0f, 20.0f * kDegreesToRadians, 80.0f);
  // The aspect is sampled once here; a later change of the back buffer does not reach an existing
  // record.
  perspective = _FLDPERS{kPi / 16.0f, velkor::field::screen_aspect(), 1.0f, 2000.0f};
  // This light is filled in but stays off, because light_enabled starts as zeros.
  D3DLIGHT9& light = lights[0];
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = D3DCOLORVALUE{0.7f, 0.7f, 0.7f, 1.0f};
  light.Direction = D3DVECTOR{1.0f, 1.0f, 1.0f};
}

SFieldSetting& SFieldSetting::operator=(SFieldSetting&& other) noexcept {
  if (this == &other) return *this;
  // The strings are taken out first so that the copy assignment below, which carries all the other
  // fields, finds only empty strings to copy. A new plain field therefore needs no line here.
  std::string background = std::move(other.bg_image);
  std::string sky = std::move(other.sky_image);
  // A moved-from string has an unspecified value; clearing it makes the promised empty string
  // certain.
  other.bg_image.clear();
  other.sky_image.clear();
  *this = static_cast<const SFieldSetting&>(other);
  bg_image = std::move(background);
  sky_image = std::move(sky);
  return *this;
}

D3DXVECTOR3 SFieldSetting::EyePosition(const velkor::graphic::raw_camera_t& camera) { return camera.eye(); }

bool SFieldSetting::EaseCamera(double elapsed, double unit, const velkor::graphic::raw_camera_t& target) {
  using velkor::field::ease_toward;
  bool moving = false;
  // The compound assignment does not short-circuit, so the later values are eased even when an
  // earlier one reports movement. Yaw is eased as a plain number: for the short way round, the
  // target must lie within pi of the current yaw.
  moving |= ease_toward(camera.targetX, target.targetX, camera_speed.targetX, elapsed, unit);
  moving |= ease_toward(camera.targetZ, target.targetZ, camera_speed.targetZ, elapsed, unit);
  moving |= ease_toward(camera.targetY, target.targetY, camera_speed.targetY, elapsed, unit);
  moving |= ease_toward(camera.yaw, target.yaw, camera_speed.yaw, elapsed, unit);
  moving |= ease_toward(camera.pitch, target.pitch, camera_speed.pitch, elapsed, unit);
  moving |= ease_toward(camera.distance, target.distance, camera_speed.distance, elapsed, unit);
  return moving;
}

bool SFieldSetting::EasePerspective(double elapsed, double unit, const _FLDPERS& target) {
  using velkor::field::ease_toward;
  bool moving = false;
  moving |= ease_toward(perspective.fov, target.fov, perspective_speed.fov, elapsed, unit);
  moving |= ease_toward(perspective.aspect, target.aspect, perspective_speed.aspect, elapsed, unit);
  moving |= ease_toward(perspective.near, target.near, perspective_speed.near, elapsed, unit);
  moving |= ease_toward(perspective.far, target.far, perspective_speed.far, elapsed, unit);
  return moving;
}

void SFieldSetting::ApplyView() const {
  // The eye comes from the camera record alone. Offset and shake move just the look-at point, so
  // they turn the view instead of sliding it.
  const D3DXVECTOR3 eye = EyePosition(camera);
  D3DXVECTOR3 at(camera.targetX + camera_offset.x, camera.targetY + camera_offset.y,
                 camera.targetZ + camera_offset.z);
  if (camera_shake != 0.0f) {
    // The absolute value keeps the lower bound of the range below the upper one for a negative
    // shake.
    const float s = std::fabs(camera_shake);
    at.x += velkor::draw_uniform_real({-s, s});
    at.y += velkor::draw_uniform_real({-s, s});
    at.z += velkor::draw_uniform_real({-s, s});
  }
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3D_SetView(&eye, &at, &up);
}

void SFieldSetting::ApplyLights() const {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr) return;
  bool any = false;
  for (int32_t flag : light_enabled) any = any || flag != 0;
  device->SetRenderState(D3DRS_LIGHTING, any ? 1u : 0u);
  // With lighting switched off, the device's individual lights keep whatever state they had.
  if (!any) return;
  for (uint32_t i = 0; i < 8; ++i) {
    if (light_enabled[i] != 0) {
      if (light_scale == 1.0f) {
        device->SetLight(i, &lights[i]);
      } else {
        // The scaling works on a copy, so the record keeps its full-strength colours and repeated
        // calls do not compound. Specular is left unscaled.
        D3DLIGHT9 scaled = lights[i];
        for (D3DCOLORVALUE* c : {&scaled.Diffuse, &scaled.Ambient}) {
          c->r *= light_scale;
          c->g *= light_scale;
          c->b *= light_scale;
          c->a *= light_scale;
        }
        device->SetLight(i, &scaled);
      }
    }
    // Disabled slots are passed on too, which turns off lights that an earlier record left on.
    device->LightEnable(i, light_enabled[i]);
  }
}

void SFieldSetting::ApplyAmbient() const {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr) return;
  uint32_t colour = ambient;
  if (light_scale != 1.0f) {
    colour = 0;
    // Each of the four bytes, alpha included, is scaled and clamped by itself so that none spills
    // into its neighbour. At scale 0.5 a byte of 128 becomes 64; at scale 2 it stops at 255.
    for (int shift = 0; shift < 32; shift += 8) {
      const float v = static_cast<float>((ambient >> shift) & 0xFF) / 255.0f * light_scale;
      uint32_t byte;
      if (v >= 1.0f) {
        byte = 255;
      } else if (v <= 0.0f) {
        byte = 0;
      } else {
        byte = static_cast<uint32_t>(v * 255.0f + 0.5f);
      }
      colour |= byte << shift;
    }
  }
  device->SetRenderState(D3DRS_AMBIENT, colour);
}

void SFieldSetting::ApplyFog() const {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr) return;
  device->SetRenderState(D3DRS_FOGENABLE, static_cast<uint32_t>(fog_enable));
  if (fog_enable == 0) return;
  // Vertex fog is tried first and table fog is the fallback. The mode not chosen is set to none,
  // so a setting from earlier drawing cannot stay active beside it.
  if (FAILED(device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR))) {
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
  } else {
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  }
  device->SetRenderState(D3DRS_FOGCOLOR, fog_color);
  device->SetRenderState(D3DRS_RANGEFOGENABLE, 1);
  float start = fog_start;
  float end = fog_end;
  // A nonzero offset acts as the camera distance at which start and end hold as written. With
  // offset 80, distance 100 and start 50, fog starts at 70; the clamp keeps a close camera from
  // giving negative distances.
  if (fog_offset != 0.0f) {
    start = std::fmax(0.0f, camera.distance - fog_offset + start);
    end = std::fmax(0.0f, camera.distance - fog_offset + end);
  }
  device->SetRenderState(D3DRS_FOGSTART, float_bits(start));
  device->SetRenderState(D3DRS_FOGEND, float_bits(end));
}

// Built on the first call, which is also when its aspect is read from the back buffer or the
// fallback size.
SFieldSetting& GlobalFieldSetting() {
  static SFieldSetting setting;
  return setting;
}
