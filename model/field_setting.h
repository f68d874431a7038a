#pragma once
// How a field (a 3D stage) is viewed and lit: background and sky, glare, the orbiting camera with
// its limits, speeds and offset, the perspective, eight lights, ambient colour, specular
// lighting, fog and shadow parameters. The 3D scene owners keep a current and a target record
// and ease one toward the other every frame; the scene objects share one process-wide record.
#include <cstdint>
#include <string>

#include "device/graphics/drawing/graphic_camera.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/math/d3dx_math.h"

// Field of view (vertical, radians), width / height, near and far clip distances.
struct _FLDPERS {
  float fov = 0.0f;
  float aspect = 0.0f;
  float near = 0.0f;
  float far = 0.0f;
};

namespace velkor::field {

inline constexpr double kFrameUnit = 1.0 / 60.0;
// pi/180 as a float.
inline constexpr float kDegreesToRadians = 0.017453292f;

// Moves one value toward its target over `elapsed` seconds: a factor of 1 or less snaps it, a
// larger one takes 1/(factor + 1) of the remaining way per frame unit (the divisor is a float).
// True while the value is still more than 0.01 away.
bool ease_toward(float& value, float target, float factor, double elapsed, double unit);

// The current display size (the back buffer's, or 1280 x 720 without a device), width / height.
float screen_aspect();

}  // namespace velkor::field

struct SFieldSetting {
  SFieldSetting();
  SFieldSetting(const SFieldSetting&) = default;
  SFieldSetting& operator=(const SFieldSetting&) = default;
  // Moves both strings (the source's become empty) and copies every other field.
  SFieldSetting& operator=(SFieldSetting&& other) noexcept;

  // The eye of a camera record: (0, 0, -distance) pitched about X, turned about Y, moved to the
  // look-at point.
  static D3DXVECTOR3 EyePosition(const velkor::graphic::raw_camera_t& camera);

  // Eases `camera` toward `target` in the order x, z, y, yaw, pitch, distance with the factors of
  // `camera_speed`; true while any value is still moving.
  bool EaseCamera(double elapsed, double unit, const velkor::graphic::raw_camera_t& target);
  // The same for the perspective (fov, aspect, near, far) with `perspective_speed`.
  bool EasePerspective(double elapsed, double unit, const _FLDPERS& target);

  // The view from `camera` at its look-at point + `camera_offset`; with `camera_shake` the
  // look-at point also gets a uniform offset in [-|shake|, |shake|] per axis from the global
  // generator.
  void ApplyView() const;
  void ApplyLights() const;
  void ApplyAmbient() const;
  void ApplyFog() const;

  std::string bg_image;
  float bg_image_value1 = 1.0f;
  float bg_image_value2 = 1.0f;
  uint32_t bg_color = 0;
  int32_t bg_form = 0;
  float bg_form_value = 0.0f;
  std::string sky_image;
  float sky_params[4] = {1000.0f, 100.0f, 1000.0f, 9.0f};
  float sky_value1 = 0.0f;
  float sky_value2 = 0.0f;
  int32_t glare_count1 = 0;
  int32_t glare_count2 = 0;
  float glare_value3 = 0.0f;
  float glare_value1 = 0.0f;
  float glare_value2 = 0.0f;
  float camera_shake = 0.0f;
  velkor::graphic::raw_camera_t camera_min;
  velkor::graphic::raw_camera_t camera_max;
  velkor::graphic::raw_camera_t camera_speed;  // six smoothing factors
  D3DXVECTOR3 camera_offset{0.0f, 0.0f, 0.0f};
  _FLDPERS perspective_speed;  // four smoothing factors
  velkor::graphic::raw_camera_t camera;
  _FLDPERS perspective;
  int32_t light_enabled[8] = {};
  D3DLIGHT9 lights[8] = {};
  uint32_t ambient = 0xFF000000;
  int32_t specular_enable = 0;
  int32_t fog_enable = 0;
  uint32_t fog_color = 0;
  float fog_start = 0.0f;
  float fog_end = 0.0f;
  float fog_offset = 0.0f;
  float shadow_value1 = 0.0f;
  float shadow_value2 = 0.0f;
  float shadow_value3 = 0.1f;
  float shadow_map_value1 = 0.0f;
  float shadow_map_value2 = 0.0f;
  float light_scale = 1.0f;
};

// The field camera of the scene objects.
SFieldSetting& GlobalFieldSetting();
