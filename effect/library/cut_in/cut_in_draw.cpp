/*
 * Draws a cut-in straight onto the screen. Draw works out a depth, a source rectangle and an
 * aspect ratio, then paints the band planes, the second picture and the first picture, so the
 * first ends on top. DrawPicture paints one picture as a trail of fading copies. Device states and
 * the global 2D depth are changed through guards whose destructors put the old values back.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/d3d_state_guards.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/plane_2d.h"
#include "effect/library/cut_in/cut_in.h"
#include "effect/resources/billboard_view.h"
#include "vlib/math/rounding.h"

namespace efEffect {
namespace {

using velkor::graphic::render_state_guard_t;
using velkor::graphic::sampler_state_guard_t;

// Sets the colour operation for one scope. Copying is deleted because a copy would restore the
// saved state a second time.
class colour_op_guard_t {
 public:
  explicit colour_op_guard_t(uint32_t op) : saved_(SaveAndSetTextureStageState(D3DTSS_COLOROP, op)) {}
  ~colour_op_guard_t() { RestoreTextureStageState(saved_); }
  colour_op_guard_t(const colour_op_guard_t&) = delete;
  colour_op_guard_t& operator=(const colour_op_guard_t&) = delete;

 private:
  SavedTextureStageState saved_;
};

// Lends g_Depth2D another value for one scope, for drawing code that reads the global.
class depth_2d_guard_t {
 public:
  explicit depth_2d_guard_t(float depth) : saved_(g_Depth2D) { g_Depth2D = depth; }
  ~depth_2d_guard_t() { g_Depth2D = saved_; }
  depth_2d_guard_t(const depth_2d_guard_t&) = delete;
  depth_2d_guard_t& operator=(const depth_2d_guard_t&) = delete;

 private:
  float saved_;
};

int32_t PixelTrunc(float value) { return velkor::truncate_to_int32(value); }

uint32_t CutInAlphaByte(float value) {
  // Truncation comes before the clamp: 76.5 gives 76 and 300 gives 255. The result fits a byte, so
  // shifting it or multiplying it by 0x010101 cannot spill into another channel.
  const int32_t byte = PixelTrunc(value);
  return static_cast<uint32_t>(std::clamp(byte, 0, 255));
}

}  // namespace

void CCutIn::DrawBandPlanes(float depth) {
  for (const std::unique_ptr<C2DPlane>& plane : band_planes) {
    // The slots stay empty unless MakeBandPlanes has filled them.
    if (!plane) continue;
    // The bands' texture coordinates run past 1 and scroll, so the texture has to repeat instead
    // of stretching its edge.
    sampler_state_guard_t wrapU(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    sampler_state_guard_t wrapV(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    render_state_guard_t additive(D3DRS_DESTBLEND, D3DBLEND_ONE);
    plane->position.z = depth;
    plane->Draw();
  }
}

void CCutIn::DrawPicture(D3DTexture* picture, const std::array<D3DXVECTOR3, kTrailSlots>& positions,
                         const std::array<D3DXVECTOR2, kTrailSlots>& sizes, const D3DXVECTOR2& offset,
                         const platform::win::RECT& source, float aspect) {
  const SBillboardView& view = GetBillboardView();
  const D3DVIEWPORT9 viewport = g_D3DApplication != nullptr ? g_D3DApplication->viewport : D3DVIEWPORT9{};
  const float originX = static_cast<float>(viewport.X);
  const float originY = static_cast<float>(viewport.Y);
  // The clamp keeps the index inside the arrays. A length of 0 skips the loop, and with it the
  // division by length.
  const int length = std::clamp(trail_length, 0, kTrailSlots);
  // Stays 1 up to a flash of 0.5, then falls in a straight line to 0 at 1; a flash of 0.75 gives
  // 0.5.
  const float k = flash < 0.5f ? 1.0f : 2.0f - 2.0f * flash;
  // Runs from the faintest copy to copy 0, so that the strongest lands on top.
  for (int i = length - 1; i >= 0; --i) {
    const D3DXVECTOR3& p = positions[i];
    const D3DXVECTOR2& z = sizes[i];
    const float halfHeight = z.y * screen_scale * 512.0f;
    // A mirrored picture has a negative aspect, which makes this negative and swaps the
    // rectangle's left and right.
    const float halfWidth = z.x * screen_scale * 512.0f * aspect;
    // The shift is truncated once and added to both corners, so it moves the rectangle by whole
    // pixels without changing its size.
    const int32_t moveX = PixelTrunc(z.x * screen_scale * offset.x + view.halfWidth + originX);
    const int32_t moveY = PixelTrunc(z.y * screen_scale * offset.y + view.halfHeight + originY);
    platform::win::RECT rect{PixelTrunc(p.x - halfWidth) + moveX, PixelTrunc(p.y - halfHeight) + moveY,
                             PixelTrunc(p.x + halfWidth) + moveX, PixelTrunc(p.y + halfHeight) + moveY};
    // With a length of 4 the copies fade by 1, 0.75, 0.5 and 0.25, and those after copy 0 are cut
    // to 0.4 of that. At full alpha without flash, copy 1 gets 255 * 0.75 * 0.4 = 76.5, so 76.
    const float fade = static_cast<float>(length - i) / static_cast<float>(length);
    float level = 255.0f * fade * k * alpha;
    if (i != 0) level *= 0.4f;
    const uint32_t a = CutInAlphaByte(level) << 24;
    picture->DrawRect(&rect, &source, a | 0x00FFFFFFu, 0.0f);
    // The flash is a second, additive pass over the same rectangle with the same alpha. A flash of
    // 0.5 gives the byte 127, which the multiplication spreads to 0x7F7F7F.
    if (flash > 0.0f) {
      colour_op_guard_t quadruple(D3DTOP_MODULATE4X);
      render_state_guard_t additive(D3DRS_DESTBLEND, D3DBLEND_ONE);
      const uint32_t grey = CutInAlphaByte(flash * 255.0f);
      picture->DrawRect(&rect, &source, a | grey * 0x010101u, 0.0f);
    }
  }
}

bool CCutIn::Draw() {
  if (alpha == 0.0f || first_picture == nullptr) return true;
  float depth = g_Depth2D;
  if (const D3DApplication* app = g_D3DApplication) {
    // The depth is that of a point at plane_depth after view, projection and the divide by w. A w
    // of 0 gives a value that is not finite, which the check below rejects.
    const D3DXVECTOR3 target(app->at.x, app->at.y, plane_depth);
    const D3DXMATRIX viewProjection = app->view * app->projection;
    D3DXVECTOR3 projected;
    D3DXVec3TransformCoord(&projected, &target, &viewProjection);
    // Without a camera there is no depth to take; the pass's own serves, as nothing tests it.
    if (std::isfinite(projected.z)) depth = projected.z;
  }
  // These guards must come before DrawBandPlanes. Its additive blend nests inside them and falls
  // back to INVSRCALPHA before the pictures are drawn.
  depth_2d_guard_t depth2d(depth);
  colour_op_guard_t modulate(D3DTOP_MODULATE);
  render_state_guard_t sourceBlend(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  render_state_guard_t destinationBlend(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // With depth test and depth write off, the order of drawing alone decides what covers what.
  render_state_guard_t depthTest(D3DRS_ZENABLE, 0);
  render_state_guard_t depthWrite(D3DRS_ZWRITEENABLE, 0);
  DrawBandPlanes(depth);

  // A recorded source size of 0 falls back to the image size. The second picture is drawn with
  // this same rectangle and aspect, taken from the first.
  const uint32_t width = first_picture->sourceWidth != 0 ? first_picture->sourceWidth : first_picture->imageWidth;
  const uint32_t height = first_picture->sourceHeight != 0 ? first_picture->sourceHeight : first_picture->imageHeight;
  // Mirroring travels as a negative width: 800 by 400 becomes -800 and an aspect of -2.
  const int32_t sourceWidth = mirrored ? -static_cast<int32_t>(width) : static_cast<int32_t>(width);
  const platform::win::RECT source{0, 0, sourceWidth, static_cast<int32_t>(height)};
  const float aspect = height != 0 ? static_cast<float>(sourceWidth) / static_cast<float>(height) : 0.0f;
  if (second_picture != nullptr) {
    DrawPicture(second_picture, second_trail_pos, second_trail_size, second_offset, source, aspect);
  }
  DrawPicture(first_picture, first_trail_pos, first_trail_size, first_offset, source, aspect);
  return true;
}

}  // namespace efEffect
