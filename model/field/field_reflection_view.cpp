/*
 * Draws the field as the water mirrors it into the reflection target. The eye and the point looked
 * at are mirrored through the water plane, the sky is laid down first, and the scene follows,
 * clipped at the water. The view, the projection and the clip switch are put back at the end, but
 * the render target, the viewport and the pass word stay as set here.
 */
#include <cmath>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_render_target.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/draw_field.h"
#include "model/field/field_clear.h"
#include "model/field/field_colour.h"
#include "model/field/field_frame_parts.h"
#include "model/field/field_map.h"
#include "model/field/field_render_state.h"
#include "model/field_setting.h"
#include "model/instance/model.h"

namespace {

constexpr float kPi = 3.14159265358979f;

struct SkyVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
constexpr uint32_t kSkyFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The point mirrored through the water plane: the foot point on the plane along the water
// normal, and as far again beyond it.
D3DXVECTOR3 Mirrored(const D3DXVECTOR3& point, const SFieldRenderState& state) {
  // A second point along the normal gives the line to intersect. With the plane y = 2 and a point
  // at (0, 5, 0), the foot is (0, 2, 0) and the result (0, -1, 0). A line that misses the plane
  // returns the point unmoved.
  const D3DXVECTOR3 below = point - state.water_normal;
  D3DXVECTOR3 foot;
  if (D3DXPlaneIntersectLine(&foot, &state.water_plane, &point, &below) == nullptr) return point;
  return foot * 2.0f - point;
}

// The water's tilt from level: the axis (0, 1, 0) x normal and the angle to it.
void WaterTilt(const D3DXVECTOR3& normal, D3DXVECTOR3* axis, float* angle) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXVec3Cross(axis, &up, &normal);
  const float length = D3DXVec3Length(axis);
  // A normal parallel to the up vector yields no usable axis, so a fixed unit axis with a zero
  // angle stands in.
  if (length < 0.000001f) {
    *axis = D3DXVECTOR3(-1.0f, 0.0f, 0.0f);
    *angle = 0.0f;
    return;
  }
  *angle = std::asin(length > 1.0f ? 1.0f : length);
  // The arcsine covers only 0 to a quarter turn. The normal (0.6, -0.8, 0) has length 0.6 and
  // arcsine 0.644, so the true angle is pi - 0.644 = 2.498.
  if (normal.y < 0.0f) *angle = kPi - *angle;
}

uint32_t SkyColour(const SFieldFrameKeep& keep) {
  uint32_t colour = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ambient = static_cast<float>((keep.ambient >> shift) & 0xFF) / 255.0f;
    const float light = static_cast<float>((keep.light_colour >> shift) & 0xFF) / 255.0f;
    colour |= FieldColourByte((ambient + light) / 2.0f) << shift;
  }
  return colour;
}

void DrawSky(IDirect3DDevice9Ex* device, const SFieldSetting* setting, CFieldMap* map, const SFieldFrameKeep& keep,
             const D3DXVECTOR3& axis, float angle) {
  const SFieldRenderState& state = FieldRenderState();
  static const SFieldSetting defaults;
  const float* sky = setting != nullptr ? setting->sky_params : defaults.sky_params;
  const double clock = map != nullptr && map->model != nullptr ? map->model->clock : 0.0;
  const float t = static_cast<float>(clock);
  // The image drifts with the model's clock; without a setting or a model it stands still.
  const float su = (setting != nullptr ? setting->sky_value1 : 0.0f) * t;
  const float sv = (setting != nullptr ? setting->sky_value2 : 0.0f) * t;
  const float x = sky[0], y = sky[1], z = sky[2], n = sky[3];
  const D3DCOLOR colour = SkyColour(keep);
  // A flat sheet at height y over the water point, reaching x and z to either side. The image
  // spans n repeats across it, whatever the sheet's size.
  SkyVertex strip[4] = {{-x, y, -z, colour, su, sv},
                        {x, y, -z, colour, su + n, sv},
                        {-x, y, z, colour, su, sv + n},
                        {x, y, z, colour, su + n, sv + n}};

  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
  device->SetRenderState(D3DRS_FOGENABLE, 0);
  // The sky neither tests nor writes depth, so the scene drawn afterwards covers it at any
  // distance.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  D3DXMATRIX rotation, translation, world;
  D3DXMatrixRotationAxis(&rotation, &axis, angle);
  D3DXMatrixTranslation(&translation, state.water_point.x, state.water_point.y, state.water_point.z);
  // The tilt comes first, about the sheet's own origin; in the other order the move to the water
  // point would be rotated too.
  D3DXMatrixMultiply(&world, &rotation, &translation);
  D3D_SetTransform(D3DTS_WORLD, &world);
  D3DTexture::DrawPrimitive(state.sky_texture, kSkyFvf, strip, sizeof(SkyVertex));
  if (keep.fog_enable != 0) {
    // The fog veils the sky: its colour at half strength over the image.
    for (SkyVertex& vertex : strip) vertex.colour = (keep.fog_colour & 0x00FFFFFFu) | 0x80000000u;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    D3DTexture::DrawPrimitive(nullptr, kSkyFvf, strip, sizeof(SkyVertex));
  }
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

}  // namespace

void DrawReflectionView(IDirect3DDevice9Ex* device, const SFieldSetting* setting, CFieldMap* map,
                        const SFieldFrameKeep& keep) {
  SFieldRenderState& state = FieldRenderState();
  D3D_SetRenderTarget(state.reflect_target);
  const D3DVIEWPORT9 viewport{0, 0, state.reflect_target->imageWidth, state.reflect_target->imageHeight, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
  ClearFieldTarget(device, true, FieldBackgroundColour(setting, keep));

  const D3DXVECTOR3 eye = Mirrored(g_D3DApplication->eye, state);
  const D3DXVECTOR3 at = Mirrored(g_D3DApplication->at, state);
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  WaterTilt(state.water_normal, &axis, &angle);
  D3DXMATRIX turn;
  // Mirroring doubles a tilt: water leaning 10 degrees turns the camera's up vector by 20.
  D3DXMatrixRotationAxis(&turn, &axis, 2.0f * angle);
  const D3DXVECTOR3 level_up(0.0f, 1.0f, 0.0f);
  D3DXVECTOR3 up;
  D3DXVec3TransformNormal(&up, &level_up, &turn);

  const D3DXMATRIX kept_view = g_D3DApplication->view;
  const D3DXMATRIX kept_projection = g_D3DApplication->projection;
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3D_SetTransform(D3DTS_VIEW, &view);
  // Upside down, as the water shows it.
  D3DXMATRIX projection = kept_projection;
  // Negating the vertical scale also reverses the winding of triangles on the screen.
  projection._22 = -projection._22;
  D3D_SetTransform(D3DTS_PROJECTION, &projection);

  if (state.sky_texture != nullptr) DrawSky(device, setting, map, keep, axis, angle);
  // DrawSky changes these three states, so the frame's own values must return before the scene is
  // drawn.
  device->SetRenderState(D3DRS_LIGHTING, keep.lighting);
  device->SetRenderState(D3DRS_AMBIENT, keep.ambient);
  device->SetRenderState(D3DRS_FOGENABLE, keep.fog_enable);
  // Set after the sky, which is therefore not clipped. Points where the plane equation is negative
  // are cut: the plane (0, 1, 0, -2) keeps heights of 2 and more.
  device->SetClipPlane(0, &state.water_plane.a);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);

  state.pass = field_pass::kReflection;
  DrawFieldScene(map);

  D3D_SetTransform(D3DTS_VIEW, &kept_view);
  D3D_SetTransform(D3DTS_PROJECTION, &kept_projection);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
}
