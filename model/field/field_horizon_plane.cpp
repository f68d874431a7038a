/*
 * Draws an endless textured ground at height bg_form_value as a single screen-space quad.
 * DrawHorizonPlane projects a far point of the ground to find the horizon row, cuts the rectangle
 * there, then casts a ray through each remaining corner to the ground and takes texture
 * coordinates, rhw and fog from the point it meets. The view and projection come from
 * g_D3DApplication and the fog from the device's render states, so both must be set for the frame
 * before the call.
 */
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/draw_field.h"
#include "model/field_setting.h"

namespace {

// Transformed vertices skip the device's own vertex processing, so the fog factor travels in the
// alpha of specular. The layout must match kGroundFvf.
struct GroundVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  D3DCOLOR specular;
  float u, v;
};
static_assert(sizeof(GroundVertex) == 32);
constexpr uint32_t kGroundFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// The device fog as the ground plane applies it per vertex.
struct GroundFog {
  uint32_t mode = D3DFOG_NONE;
  float density = 0.0f;
  float start = 0.0f;
  float end = 0.0f;
};

// Direct3D keeps float render states as their bit pattern in a 32-bit integer, so the bits are
// reinterpreted, not converted.
float StateFloat(IDirect3DDevice9Ex* device, D3DRENDERSTATETYPE state) {
  uint32_t bits = 0;
  device->GetRenderState(state, &bits);
  return std::bit_cast<float>(bits);
}

// With fog off the mode stays D3DFOG_NONE, and FogSpecular then returns 0.
GroundFog CaptureFog(IDirect3DDevice9Ex* device) {
  GroundFog fog;
  uint32_t enabled = 0, range = 0;
  if (FAILED(device->GetRenderState(D3DRS_FOGENABLE, &enabled)) || enabled == 0) return fog;
  device->GetRenderState(D3DRS_RANGEFOGENABLE, &range);
  // Range-based fog exists only as vertex fog, so its mode is in the vertex state; otherwise the
  // table mode is read.
  device->GetRenderState(range == 1 ? D3DRS_FOGVERTEXMODE : D3DRS_FOGTABLEMODE, &fog.mode);
  fog.density = StateFloat(device, D3DRS_FOGDENSITY);
  fog.start = StateFloat(device, D3DRS_FOGSTART);
  fog.end = StateFloat(device, D3DRS_FOGEND);
  return fog;
}

// The fog factor at view depth w in the specular alpha byte; 0 without a fog mode.
D3DCOLOR FogSpecular(const GroundFog& fog, float w) {
  constexpr float e = 2.718282f;
  float f = 0.0f;
  switch (fog.mode) {
    case D3DFOG_EXP: f = 1.0f / std::pow(e, fog.density * w); break;
    case D3DFOG_EXP2: f = 1.0f / std::pow(e, (fog.density * w) * (fog.density * w)); break;
    // A factor of 1 is no fog and 0 is full fog. With start 100 and end 500, a depth of 200 gives
    // 300 / 400 = 0.75, stored as 191. Equal start and end would divide by zero and count as
    // unfogged.
    case D3DFOG_LINEAR: f = fog.end != fog.start ? (fog.end - w) / (fog.end - fog.start) : 1.0f; break;
    default: return 0;
  }
  // clamp lets NaN through, and casting it to an integer is undefined, so NaN becomes full fog
  // first.
  f = std::clamp(std::isnan(f) ? 0.0f : f, 0.0f, 1.0f);
  return static_cast<D3DCOLOR>(f * 255.0f) << 24;
}

// The clip-space y / w of a world point, in double so that a point infinitely far stays finite.
double ClipHeight(double x, double y, double z, const D3DXMATRIX& view, const D3DXMATRIX& projection) {
  double v[4];
  for (int c = 0; c < 4; ++c) v[c] = x * view.m[0][c] + y * view.m[1][c] + z * view.m[2][c] + view.m[3][c];
  double clip_y = 0.0, clip_w = 0.0;
  for (int r = 0; r < 4; ++r) {
    clip_y += v[r] * projection.m[r][1];
    clip_w += v[r] * projection.m[r][3];
  }
  return clip_y / clip_w;
}

// The ground point seen at the normalised screen point (nx, ny) of the view; a ray that does
// not come down to the plane ahead meets it at `far` along its own heading.
D3DXVECTOR3 GroundPoint(const D3DXMATRIX& inverse, float nx, float ny, float height, double far) {
  D3DXVECTOR3 near_point, far_point;
  // Clip depth 0 is the near plane and 1 the far plane in Direct3D; the two unprojected points
  // give the ray through the pixel.
  const D3DXVECTOR3 near_clip(nx, ny, 0.0f), far_clip(nx, ny, 1.0f);
  D3DXVec3TransformCoord(&near_point, &near_clip, &inverse);
  D3DXVec3TransformCoord(&far_point, &far_clip, &inverse);
  const D3DXVECTOR3 direction = far_point - near_point;
  if (direction.y != 0.0f) {
    // The ray is not limited to the far plane, so t may exceed 1. A t of 0 or less means that the
    // ground lies behind the near point.
    const float t = (height - near_point.y) / direction.y;
    if (t > 0.0f && std::isfinite(t)) return near_point + direction * t;
  }
  D3DXVECTOR3 heading(direction.x, 0.0f, direction.z);
  // A vertical ray has no heading, and normalising it would give no direction, so +z is used.
  if (D3DXVec3LengthSq(&heading) == 0.0f) heading = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
  D3DXVec3Normalize(&heading, &heading);
  return D3DXVECTOR3(static_cast<float>(near_point.x + heading.x * far), height,
                     static_cast<float>(near_point.z + heading.z * far));
}

float TextureCoordinate(float value, float repeat) { return repeat != 0.0f ? value / repeat : 0.0f; }

}  // namespace

// Returns 1 when the ground was drawn, and 0 when there is no device, the ground is out of view or
// the matrix has no inverse.
int DrawHorizonPlane(const platform::win::RECT& rect, D3DTexture* texture, D3DCOLOR colour,
                     const SFieldSetting& setting) {
  if (g_D3DApplication == nullptr || !g_D3DApplication->device) return 0;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  const D3DApplication& app = *g_D3DApplication;
  // The pitch is dropped because the horizon is sought along the level heading.
  D3DXVECTOR3 d(app.at.x - app.eye.x, 0.0f, app.at.z - app.eye.z);
  D3DXVec3Normalize(&d, &d);
  const double far = setting.fog_enable != 0 ? static_cast<double>(setting.fog_end) : static_cast<double>(FLT_MAX);
  const double y = ClipHeight(app.at.x + d.x * far, setting.bg_form_value, app.at.z + d.z * far, app.view,
                              app.projection);
  const int32_t half = static_cast<int32_t>(static_cast<uint32_t>(rect.bottom - rect.top) / 2u);
  // Clip height 1 is the top and -1 the bottom. For a rectangle from 0 to 600, y = 0.2 gives 0.8 *
  // 300 = row 240.
  const double horizon_exact = rect.top + (1.0 - y) * half;
  // A horizon at or below the bottom leaves no ground in view. The negated test also turns away
  // NaN.
  if (!(horizon_exact < static_cast<double>(rect.bottom))) return 0;
  platform::win::RECT drawn = rect;
  // A horizon above the rectangle leaves the top as it is, and the ground fills the whole view.
  if (horizon_exact > static_cast<double>(rect.top)) drawn.top = static_cast<int32_t>(horizon_exact);
  if (drawn.top >= drawn.bottom) return 0;

  D3DXMATRIX view_projection, inverse;
  D3DXMatrixMultiply(&view_projection, &app.view, &app.projection);
  if (D3DXMatrixInverse(&inverse, nullptr, &view_projection) == nullptr) return 0;
  const float width = static_cast<float>(rect.right - rect.left);
  const float height = static_cast<float>(rect.bottom - rect.top);
  // The sight beyond the fog end is all fog; without fog, far enough that the ground looks flat.
  const double ray_far = setting.fog_enable != 0 ? far : static_cast<double>(app.zFar > 0.0f ? app.zFar : 1.0e6f);
  const GroundFog fog = CaptureFog(device);
  const int32_t xs[4] = {drawn.left, drawn.right, drawn.left, drawn.right};
  const int32_t ys[4] = {drawn.top, drawn.top, drawn.bottom, drawn.bottom};
  GroundVertex strip[4];
  for (int i = 0; i < 4; ++i) {
    // Measured against the full rectangle, not the cut one, because the projection maps to the
    // full view.
    const float nx = width > 0.0f ? static_cast<float>(xs[i] - rect.left) / width * 2.0f - 1.0f : 0.0f;
    const float ny = height > 0.0f ? 1.0f - static_cast<float>(ys[i] - rect.top) / height * 2.0f : 0.0f;
    const D3DXVECTOR3 world = GroundPoint(inverse, nx, ny, setting.bg_form_value, ray_far);
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &world, &view_projection);
    // The true 1 / w lets the rasteriser interpolate the texture with perspective, although the
    // quad is flat on the screen.
    const float rhw = clip.w != 0.0f ? 1.0f / clip.w : 0.0f;
    // Depth is neither tested nor written here; kept in range so that no corner is clipped.
    const float depth = std::clamp(clip.z * rhw, 0.0f, 1.0f);
    strip[i] = GroundVertex{static_cast<float>(xs[i]) - 0.5f, static_cast<float>(ys[i]) - 0.5f, depth, rhw, colour,
                            FogSpecular(fog, clip.w), TextureCoordinate(world.x, setting.bg_image_value1),
                            TextureCoordinate(-world.z, setting.bg_image_value2)};
  }
  D3DTexture::DrawPrimitive(texture, kGroundFvf, strip, sizeof(GroundVertex));
  return 1;
}
