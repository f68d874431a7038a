/*
 * Puts the finished scene on the destination and adds glare to it by drawing a copy of the scene
 * many times, stretched a little further each time. ComposeFieldGlare first copies the scene into
 * the glare target, then draws the scene dimmed, adds the streaks, and last blends the plain scene
 * over the result. The order matters because each step blends with what the previous ones left on
 * the destination. Without a glare target or a setting it is a plain copy.
 */
#include <cmath>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_render_target.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/field_colour.h"
#include "model/field/field_frame_parts.h"
#include "model/field/field_render_state.h"
#include "model/field_setting.h"

namespace {

constexpr float kTwoPi = 6.28318530717959f;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
constexpr D3DCOLOR kDimmedScene = 0xFFD9D9D9u;

// Prepares flat opaque copying. Clamped addressing keeps the opposite edge of a texture from
// bleeding in at the borders.
void SetCompositionStates(IDirect3DDevice9Ex* device) {
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_FOGENABLE, 0);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetRenderState(D3DRS_SPECULARENABLE, 0);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
}

D3DVIEWPORT9 ViewportOf(const platform::win::RECT& rect) {
  return D3DVIEWPORT9{static_cast<uint32_t>(rect.left), static_cast<uint32_t>(rect.top),
                      static_cast<uint32_t>(rect.right - rect.left), static_cast<uint32_t>(rect.bottom - rect.top),
                      0.0f, 1.0f};
}

// An opaque grey whose channels are the strength as a byte. Under additive blending a strength of
// 0.2 adds 51/255 of the glare image.
D3DCOLOR GlareColour(float strength) {
  const uint32_t a = FieldColourByte(strength);
  return 0xFF000000u | a << 16 | a << 8 | a;
}

// The glare target stretched over `rect` moved by (left, top, right, bottom).
void DrawStreak(D3DTexture* glare, const platform::win::RECT& rect, float left, float top, float right, float bottom,
                D3DCOLOR colour) {
  const float dest[4] = {static_cast<float>(rect.left) + left, static_cast<float>(rect.top) + top,
                         static_cast<float>(rect.right) + right, static_cast<float>(rect.bottom) + bottom};
  glare->Draw(dest, nullptr, colour, 0.0f);
}

// Draws the stretched copies, growing in equal steps up to glare_value3 times the back buffer
// size. With fewer than two rings the image grows evenly on both sides; otherwise it is pulled
// towards each of `rings` directions in turn.
void DrawGlareStreaks(const SFieldSetting& setting, D3DTexture* glare, const platform::win::RECT& rect) {
  const int32_t rings = setting.glare_count1;
  const int32_t steps = setting.glare_count2;
  // Also keeps the divisions by steps below from dividing by zero.
  if (steps <= 0) return;
  const float spread = setting.glare_value3;
  const float width = static_cast<float>(g_D3DApplication->present.BackBufferWidth);
  const float height = static_cast<float>(g_D3DApplication->present.BackBufferHeight);
  if (rings < 2) {
    // The strength is shared among the copies so that their sum stays near glare_value1 however
    // many there are: 0.8 over 4 steps gives 0.2 each. A share under half of 1/255 rounds to black
    // and adds nothing.
    const D3DCOLOR colour = GlareColour(setting.glare_value1 / static_cast<float>(steps));
    for (int32_t i = 1; i <= steps; ++i) {
      const float f = static_cast<float>(i) / static_cast<float>(steps);
      // Half goes to each side, so the last copy is wider by width * spread in total: at 1000
      // pixels and a spread of 0.1, 50 on the left and 50 on the right.
      const float dx = width * spread * f * 0.5f;
      const float dy = height * spread * f * 0.5f;
      DrawStreak(glare, rect, -dx, -dy, dx, dy, colour);
    }
    return;
  }
  const D3DCOLOR colour = GlareColour(setting.glare_value1 / (static_cast<float>(steps) * static_cast<float>(rings)));
  for (int32_t j = 0; j < rings; ++j) {
    // The half step keeps the directions off the positive x axis: four rings point along the
    // diagonals, at 45, 135, 225 and 315 degrees.
    const float angle = (static_cast<float>(j) + 0.5f) * kTwoPi / static_cast<float>(rings);
    const float cx = std::cos(angle);
    const float cy = std::sin(angle);
    for (int32_t i = 1; i <= steps; ++i) {
      const float f = static_cast<float>(i) / static_cast<float>(steps);
      const float dx = width * spread * f * cx;
      const float dy = height * spread * f * cy;
      // One side only: the streak runs out towards its direction.
      DrawStreak(glare, rect, dx < 0.0f ? dx : 0.0f, dy < 0.0f ? dy : 0.0f, dx < 0.0f ? 0.0f : dx,
                 dy < 0.0f ? 0.0f : dy, colour);
    }
  }
}

}  // namespace

// The scene target must be set and g_D3DApplication must exist. On return addressing is back to
// wrap, but depth, fog and lighting are still off.
void ComposeFieldGlare(IDirect3DDevice9Ex* device, const SFieldSetting* setting, D3DTexture* destination,
                       const platform::win::RECT& rect) {
  const SFieldRenderState& state = FieldRenderState();
  D3DTexture* scene = state.scene_target;
  D3DTexture* glare = state.glare_target;
  SetCompositionStates(device);
  if (glare != nullptr) {
    // The scene is scaled to the glare target's own size. The viewport follows the target because
    // setting a render target in Direct3D 9 resets the viewport to the whole surface.
    D3D_SetRenderTarget(glare);
    const D3DVIEWPORT9 whole{0, 0, glare->imageWidth, glare->imageHeight, 0.0f, 1.0f};
    D3D_SetViewport(&whole);
    const platform::win::RECT all{0, 0, static_cast<int32_t>(glare->imageWidth),
                                  static_cast<int32_t>(glare->imageHeight)};
    scene->DrawRect(&all, &rect, kWhite, 0.0f);
  }
  D3D_SetRenderTarget(destination);
  const D3DVIEWPORT9 viewport = ViewportOf(rect);
  D3D_SetViewport(&viewport);
  // Without settings there is nothing to say how the glare runs: the scene is copied as it is.
  if (glare == nullptr || setting == nullptr) {
    scene->DrawRect(&rect, &rect, kWhite, 0.0f);
  } else {
    // Dimmed to 217/255, about 85 percent, which leaves bright areas some room before the added
    // streaks saturate them.
    scene->DrawRect(&rect, &rect, kDimmedScene, 0.0f);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    DrawGlareStreaks(*setting, glare, rect);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The undimmed scene goes over the streaks with glare_value2 as its opacity: 0.25 gives an
    // alpha of 64, and from 1 up the scene covers the glare completely.
    if (setting->glare_value2 > 0.0f) {
      const uint32_t alpha = setting->glare_value2 >= 1.0f ? 255u
                                                           : static_cast<uint32_t>(setting->glare_value2 * 255.0f + 0.5f);
      scene->DrawRect(&rect, &rect, alpha << 24 | 0x00FFFFFFu, 0.0f);
    }
  }
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}
