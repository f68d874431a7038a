/*
 * Lays the background of a field view: a plain clear when no background texture is set, otherwise
 * the texture drawn as a fixed picture, as a panorama that follows the camera, or as a ground
 * plane below the horizon. DrawFieldBackground clears depth first, switches the device to opaque
 * drawing without depth, picks the form from bg_form and then puts addressing, lighting, fog and
 * depth back. The two panorama forms turn the direction from eye to at into texture coordinates,
 * so the image moves with the view while its quad stays fixed on the screen.
 */
#include <cmath>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/draw_field.h"
#include "model/field/field_clear.h"
#include "model/field/field_colour.h"
#include "model/field/field_frame_parts.h"
#include "model/field/field_render_state.h"
#include "model/field_setting.h"

namespace {

constexpr float kTwoPi = 6.28318530717959f;
constexpr float kHalfPi = 1.57079632679490f;

enum BackgroundForm : int32_t { kFlat = 0, kPipe = 1, kSphere = 2, kLandscape = 3 };

// The field order is the one kScreenFvf declares: position with rhw, diffuse, one texture
// coordinate pair. Direct3D reads the bytes by that order, so the two must change together.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr uint32_t kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

void Address(IDirect3DDevice9Ex* device, uint32_t u, uint32_t v) {
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, u);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, v);
}

// The texture over the rectangle with u from u0 to u1 left to right and v from v0 to v1 top
// to bottom; the corners sit on the rectangle's edges, half a pixel before the pixel centres.
void DrawPanorama(D3DTexture* texture, const platform::win::RECT& rect, D3DCOLOR colour, float u0, float u1, float v0,
                  float v1) {
  const float left = static_cast<float>(rect.left) - 0.5f;
  const float top = static_cast<float>(rect.top) - 0.5f;
  const float right = static_cast<float>(rect.right) - 0.5f;
  const float bottom = static_cast<float>(rect.bottom) - 0.5f;
  // Strip order: top left, top right, bottom left, bottom right. With rhw 1 at the four corners
  // the texture is interpolated linearly, without perspective.
  const ScreenVertex strip[4] = {{left, top, 0.0f, 1.0f, colour, u0, v0},
                                 {right, top, 0.0f, 1.0f, colour, u1, v0},
                                 {left, bottom, 0.0f, 1.0f, colour, u0, v1},
                                 {right, bottom, 0.0f, 1.0f, colour, u1, v1}};
  D3DTexture::DrawPrimitive(texture, kScreenFvf, strip, sizeof(ScreenVertex));
}

// The share of the texture that the image fills, times the settings' repeat.
float ImageShare(uint32_t image, uint32_t texture, float repeat) {
  return texture != 0 ? static_cast<float>(image) / static_cast<float>(texture) * repeat : 0.0f;
}

// Stretches the top left part of the image over the rectangle, whatever the camera does. The
// settings give the part's size: an image 1024 wide with bg_image_value1 at 0.5 shows its left 512
// texels.
void DrawFlat(IDirect3DDevice9Ex* device, D3DTexture* texture, const SFieldSetting& setting,
              const platform::win::RECT& rect, D3DCOLOR colour) {
  Address(device, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
  // A source size of 0 means none was recorded, so the image size stands in for it.
  const uint32_t width = texture->sourceWidth != 0 ? texture->sourceWidth : texture->imageWidth;
  const uint32_t height = texture->sourceHeight != 0 ? texture->sourceHeight : texture->imageHeight;
  const platform::win::RECT source{0, 0, static_cast<int32_t>(static_cast<float>(width) * setting.bg_image_value1),
                                   static_cast<int32_t>(static_cast<float>(height) * setting.bg_image_value2)};
  texture->DrawRect(&rect, &source, colour, 0.0f);
}

// Wraps the image round the vertical axis: the heading gives u at the left edge, and the field of
// view gives the width shown. With k at 1 and a fov of a quarter turn, the quad spans 0.25 of the
// texture. The full height is shown whatever the pitch. g_D3DApplication must be set.
void DrawPipe(IDirect3DDevice9Ex* device, D3DTexture* texture, const SFieldSetting& setting,
              const platform::win::RECT& rect, D3DCOLOR colour) {
  Address(device, D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP);
  const D3DXVECTOR3 d = g_D3DApplication->at - g_D3DApplication->eye;
  const float k = ImageShare(texture->imageWidth, texture->texWidth, setting.bg_image_value1);
  // atan2 gives -pi to pi, so su runs from -k/2 to k/2; negative values rely on the mirrored u
  // addressing set above.
  const float su = std::atan2(d.x, d.z) / kTwoPi * k;
  const float u1 = su + setting.perspective.fov / kTwoPi * k;
  DrawPanorama(texture, rect, colour, su, u1, 0.0f, 1.0f);
}

// Like DrawPipe, but the heading gives the middle of the quad, and the pitch moves the image
// vertically as well.
void DrawSphere(IDirect3DDevice9Ex* device, D3DTexture* texture, const SFieldSetting& setting,
                const platform::win::RECT& rect, D3DCOLOR colour) {
  Address(device, D3DTADDRESS_MIRROR, D3DTADDRESS_MIRROR);
  const D3DXVECTOR3 d = g_D3DApplication->at - g_D3DApplication->eye;
  const float ku = ImageShare(texture->imageWidth, texture->texWidth, setting.bg_image_value1);
  const float kv = ImageShare(texture->imageHeight, texture->texHeight, setting.bg_image_value2);
  const float fov = setting.perspective.fov;
  const float centre = std::atan2(d.x, d.z) / kTwoPi * ku;
  const float half = ku * fov / kTwoPi;
  const float length = D3DXVec3Length(&d);
  // Rounding can push the ratio just past 1, where asin gives NaN, hence the clamp. When eye and
  // at coincide there is no direction, and the pitch counts as level.
  const float elevation = length > 0.0f ? std::asin(std::fmax(-1.0f, std::fmin(1.0f, -d.y / length))) : 0.0f;
  // Straight up gives 0, level gives kv / 2 and straight down gives kv; d.y is negated above
  // because v grows downwards.
  const float middle = (elevation / kHalfPi + 1.0f) * 0.5f * kv;
  const float spread = fov / kTwoPi * setting.perspective.aspect * kv;
  DrawPanorama(texture, rect, colour, centre - half, centre + half, middle - spread, middle + spread);
}

}  // namespace

void DrawFieldBackground(IDirect3DDevice9Ex* device, const SFieldSetting& setting, const platform::win::RECT& rect,
                         const SFieldFrameKeep& keep) {
  D3DTexture* texture = FieldRenderState().background_texture;
  const bool scaled = setting.light_scale != 1.0f;
  // Without a texture the clear is the whole background, and no render state has been touched yet.
  if (texture == nullptr) {
    uint32_t colour = FieldBackgroundColour(&setting, keep);
    if (scaled) colour = ScaleFieldColour(colour, setting.light_scale);
    ClearFieldTarget(device, true, colour);
    return;
  }
  // The landscape covers the rectangle only below the horizon, so the target is cleared to the
  // background colour, which shows as the sky. The other forms leave the target's colour uncleared
  // and use bg_color just for drawing the image.
  uint32_t colour = setting.bg_form == kLandscape ? FieldBackgroundColour(&setting, keep) : setting.bg_color;
  if (scaled) colour = ScaleFieldColour(colour, setting.light_scale);
  ClearFieldTarget(device, setting.bg_form == kLandscape, colour);

  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetRenderState(D3DRS_FOGENABLE, 0);
  // With depth writes off, the depth buffer keeps the cleared 1.0, so the background hides nothing
  // drawn after it.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  switch (setting.bg_form) {
    case kFlat: DrawFlat(device, texture, setting, rect, colour); break;
    case kPipe: DrawPipe(device, texture, setting, rect, colour); break;
    case kSphere: DrawSphere(device, texture, setting, rect, colour); break;
    case kLandscape:
      Address(device, D3DTADDRESS_MIRROR, D3DTADDRESS_MIRROR);
      // DrawHorizonPlane reads the fog from the device, so the frame's fog switch has to be back
      // before the call; left at 0, the ground would get no fog.
      device->SetRenderState(D3DRS_FOGENABLE, keep.fog_enable);
      DrawHorizonPlane(rect, texture, colour, setting);
      break;
    default: break;
  }
  // Lighting and fog return to what the frame read at its start, while depth testing and writing
  // are simply turned on. Blending and alpha testing stay off.
  Address(device, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
  device->SetRenderState(D3DRS_LIGHTING, keep.lighting);
  device->SetRenderState(D3DRS_FOGENABLE, keep.fog_enable);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
}
