/*
 * Builds and draws a window frame whose corners and edges lie outside a rectangle with its top
 * left at (0, 0). The setters store size, scale and alpha and raise dirty when a value changes.
 * Layout turns size, scale, corner size and margins into quads in four batches, and Draw places
 * those quads with the caller's parameters, so a new size or scale shows after the next Layout.
 * Corner sizes and margins come from the object's own fields first and the shared frame metrics
 * second; a corner size found in neither becomes half of an image.
 */
#include "menu2/frame_appearance.h"

#include <algorithm>
#include <cmath>

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "menu2/draw_state_guards.h"
#include "menu2/frame_images.h"

namespace menu2 {
namespace {

// (int)(v + 0.5) truncated toward zero, as a float.
float P(float v) { return static_cast<float>(TruncateHalfUp(v)); }

float ImageWidth(const std::shared_ptr<D3DTexture>& t) {
  return static_cast<float>(t->imageWidth);
}
float ImageHeight(const std::shared_ptr<D3DTexture>& t) {
  return static_cast<float>(t->imageHeight);
}

}  // namespace

float MenuDisplayScale() { return static_cast<float>(velkor::graphic::content_scale()); }

// The display scale is read once, here; a later change of it reaches the frame through SetScale.
CFrameAppearance::CFrameAppearance(const float size[2])
    : width(size[0]), height(size[1]), scale(MenuDisplayScale()) {}

void CFrameAppearance::SetScale(float s) {
  if (scale != s) dirty = 1;
  scale = s;
}

void CFrameAppearance::SetAlpha(float a) {
  if (alpha != a) dirty = 1;
  alpha = a;
}

void CFrameAppearance::SetSize(const float size[2]) {
  if (width != size[0] || height != size[1]) dirty = 1;
  width = size[0];
  height = size[1];
}

SRectF CFrameAppearance::GetRect(const SAppearanceParam& param) {
  SAppearanceParam p = param;
  const float origin[2] = {0, 0};
  const float size[2] = {width, height};
  return TransformRect(origin, size, p);
}

// Holding these pointers keeps the shared images loaded. An image that cannot be loaded leaves its
// pointer empty, and Layout then gives that part no quads.
CStandardFrameAppearance::CStandardFrameAppearance(const float size[2]) : CFrameAppearance(size) {
  background.texture = GetFrameImage(0);
  side_edges.texture = GetFrameImage(1);
  top_bottom_edges.texture = GetFrameImage(2);
  corners.texture = GetFrameImage(3);
}

// A field that was set wins, even when it is 0. A metric of 0 counts as not given, so kNotSet can
// come back and callers must test for it before doing arithmetic.
CStandardFrameAppearance::SCornerSize CStandardFrameAppearance::GetCornerSize() const {
  const int32_t* metrics = GetFrameMetrics();
  SCornerSize size{corner_width, corner_height};
  if (size.cx == kNotSet && metrics[0] != 0) size.cx = metrics[0];
  if (size.cy == kNotSet && metrics[1] != 0) size.cy = metrics[1];
  return size;
}

std::array<float, 4> CStandardFrameAppearance::GetInsets() const {
  const SCornerSize corner = GetCornerSize();
  float cx = static_cast<float>(corner.cx);
  float cy = static_cast<float>(corner.cy);
  if (corner.cx == kNotSet) {
    cx = corners.texture      ? ImageWidth(corners.texture) / 2.0f
         : side_edges.texture ? ImageWidth(side_edges.texture) / 2.0f
                              : 0.0f;
  }
  if (corner.cy == kNotSet) {
    cy = corners.texture            ? ImageHeight(corners.texture) / 2.0f
         : top_bottom_edges.texture ? ImageHeight(top_bottom_edges.texture) / 2.0f
                                    : 0.0f;
  }
  const int32_t* metrics = GetFrameMetrics();
  // Unlike the corner size, a margin metric of 0 is used as it is. Missing metrics therefore mean
  // no margin.
  const float m0 = static_cast<float>(margin_left != kNotSet ? margin_left : metrics[2]);
  const float m1 = static_cast<float>(margin_top != kNotSet ? margin_top : metrics[3]);
  const float m2 = static_cast<float>(margin_right != kNotSet ? margin_right : metrics[4]);
  const float m3 = static_cast<float>(margin_bottom != kNotSet ? margin_bottom : metrics[5]);
  // With a corner of 16, margins of 4 and a scale of 1.5, the left and top insets are 12 * 1.5 - 1
  // = 17 and the right and bottom ones 18.
  return {(cx - m0) * scale - 1.0f, (cy - m1) * scale - 1.0f, (cx - m2) * scale,
          (cy - m3) * scale};
}

// Works from the unrounded width and height, while Layout rounds them first, so the result can
// differ slightly from the drawn quad.
SRectF CStandardFrameAppearance::GetBackgroundRect(const SAppearanceParam& param) {
  const std::array<float, 4> in = GetInsets();
  SRectF r{-in[0], -in[1], width + in[2], height + in[3]};
  SAppearanceParam p = param;
  const matrix4x4_t* m = GetMatrix(p);
  // The identity is recognised by its address. Otherwise two opposite corners are transformed,
  // which describes the whole rectangle as long as the matrix moves and scales without rotating.
  if (m != IdentityMatrix()) {
    const SPoint3 a = TransformPoint(*m, {r.left, r.top, 0});
    const SPoint3 b = TransformPoint(*m, {r.right, r.bottom, 0});
    r = {a.x, a.y, b.x, b.y};
  }
  return r;
}

void CStandardFrameAppearance::Layout() {
  const float W = RoundHalfAway(width);
  const float H = RoundHalfAway(height);
  const SCornerSize corner = GetCornerSize();
  const std::array<float, 4> in = GetInsets();
  const float l = in[0], t = in[1], r = in[2], b = in[3];

  // Each count goes to 0 before its part is tested, so a missing image or an empty size drops the
  // quads of the previous layout.
  background.count = 0;
  if (background.texture) {
    const float w2 = W + l + r;
    const float h2 = H + t + b;
    if (w2 > 0 && h2 > 0) {
      const float x0 = P(-l);
      const float y0 = P(-t);
      // The half pixel lines texels up with pixel centres in Direct3D 9. Texture coordinates count
      // repeats: 300 pixels at scale 1.5 with an image 100 wide give 300 / 150 = 2 tiles.
      background.SetQuad(0, x0 - 0.5f, y0 - 0.5f, P(x0 + w2) - 0.5f, P(y0 + h2) - 0.5f, 0, 0,
                         w2 / (scale * ImageWidth(background.texture)),
                         h2 / (scale * ImageHeight(background.texture)));
      background.count = 1;
    }
  }

  side_edges.count = 0;
  if (side_edges.texture && H > 0) {
    const float iw = ImageWidth(side_edges.texture);
    const float k = corner.cx != kNotSet ? static_cast<float>(corner.cx)
                                         : ImageWidth(side_edges.texture) / 2.0f;
    const float px = k * scale;
    const float T = k / iw;
    for (int a = 0; a < 2; ++a) {
      const float ox = a == 0 ? 0.0f : W;
      const float x0 = P(static_cast<float>(a - 1) * px + ox);
      const float y0 = P(0.0f);
      // The left edge takes the first k columns of the image and the right edge the last k. With k
      // = 8 of 32, T is 0.25 and u runs 0 to 0.25, then 0.75 to 1.
      const float u0 = (1 - T) * static_cast<float>(a);
      // The top is y0 + 0.5 because P rounds negatives upward: a corner 8 high starts at P(-8) =
      // -7 and ends at P(1) - 0.5 = 0.5, exactly where this edge begins.
      side_edges.SetQuad(a, x0 - 0.5f, y0 + 0.5f, P(px + x0) - 0.5f, P(y0 + H) - 0.5f, u0, 0,
                         u0 + T, H / ImageHeight(side_edges.texture));
    }
    side_edges.count = 2;
  }

  top_bottom_edges.count = 0;
  if (top_bottom_edges.texture && W > 0) {
    const float ih = ImageHeight(top_bottom_edges.texture);
    const float k = corner.cy != kNotSet
                        ? static_cast<float>(corner.cy)
                        : ImageHeight(top_bottom_edges.texture) / 2.0f;
    const float px = k * scale;
    const float T = k / ih;
    for (int a = 0; a < 2; ++a) {
      const float oy = a == 0 ? 0.0f : H;
      const float x0 = P(0.0f);
      const float y0 = P(static_cast<float>(a - 1) * px + oy);
      const float v0 = (1 - T) * static_cast<float>(a);
      // The same joint as for the side edges, turned by a quarter: x starts at 0.5, where the left
      // corners end, and v picks the top or bottom strip.
      top_bottom_edges.SetQuad(a, x0 + 0.5f, y0 - 0.5f, P(x0 + W) - 0.5f, P(px + y0) - 0.5f, 0,
                               v0, W / ImageWidth(top_bottom_edges.texture), v0 + T);
    }
    top_bottom_edges.count = 2;
  }

  corners.count = 0;
  if (corners.texture) {
    const float iw = ImageWidth(corners.texture);
    const float ih = ImageHeight(corners.texture);
    const float kx = corner.cx != kNotSet ? static_cast<float>(corner.cx)
                                          : ImageWidth(corners.texture) / 2.0f;
    const float ky = corner.cy != kNotSet ? static_cast<float>(corner.cy)
                                          : ImageHeight(corners.texture) / 2.0f;
    const float fx = kx / iw, fy = ky / ih;
    const float E = kx * scale, F = ky * scale;
    // Column and row of each corner: top left, top right, bottom left, bottom right. A 1 selects
    // the far side of both the rectangle and the image.
    static constexpr int kCorners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
      const float A = static_cast<float>(kCorners[i][0]);
      const float B = static_cast<float>(kCorners[i][1]);
      const float x0 = P((A - 1) * E + A * W);
      const float y0 = P((B - 1) * F + B * H);
      const float u0 = (1 - fx) * A, v0 = (1 - fy) * B;
      corners.SetQuad(i, x0 - 0.5f, y0 - 0.5f, P(E + x0) - 0.5f, P(F + y0) - 0.5f, u0, v0, u0 + fx,
                      v0 + fy);
    }
    corners.count = 4;
  }
}

void CStandardFrameAppearance::Draw(const SAppearanceParam& param) {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr) return;
  uint32_t address_u = 0, address_v = 0;
  // Tiling needs coordinates beyond 1 to wrap, so the address modes are changed for this draw and
  // put back at the end, each one only if it could be read.
  const bool u_ok = SUCCEEDED(device->GetSamplerState(0, D3DSAMP_ADDRESSU, &address_u));
  const bool v_ok = SUCCEEDED(device->GetSamplerState(0, D3DSAMP_ADDRESSV, &address_v));
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetFVF(kAppearanceFvf);

  SAppearanceParam p = param;
  // At a combined scale of 1 the edges and corners map texel to pixel and point sampling keeps
  // them sharp; any other scale is filtered linearly.
  const bool linear = p.scale * scale != 1.0f;
  if (alpha != 1.0f) {
    p.alpha = param.alpha * alpha;
    p.transform = nullptr;
  }

  // The blur has to be drawn before the background that covers it. Without a background quad or
  // with zero alpha the box stays empty and the blur is skipped.
  if (blur_behind && !frozen) {
    platform::win::RECT box{0, 0, 0, 0};
    if (background.count > 0 && p.alpha > 0) {
      TransformPoints(GetMatrix(p), background.positions.data(), background.vertices.data(),
                      sizeof(SAppearanceVertex), 4 * background.count);
      float min_x = background.vertices[0].x, max_x = min_x;
      float min_y = background.vertices[0].y, max_y = min_y;
      for (int i = 1; i < 4 * background.count; ++i) {
        min_x = std::min(min_x, background.vertices[i].x);
        max_x = std::max(max_x, background.vertices[i].x);
        min_y = std::min(min_y, background.vertices[i].y);
        max_y = std::max(max_y, background.vertices[i].y);
      }
      // Rounded outward so partly covered pixels are included: 10.5 to 99.5 becomes 10 to 100.
      box = {TruncateToInt(std::floor(min_x)), TruncateToInt(std::floor(min_y)),
             TruncateToInt(std::ceil(max_x)), TruncateToInt(std::ceil(max_y))};
    }
    if (box.right > box.left && box.bottom > box.top) DrawBokeh(blur, &box, p.alpha);
  }

  background.Draw(p);
  {
    // The guard's scope covers edges and corners; the background above is drawn with the filter
    // already in force.
    CFilterGuard filter(linear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    side_edges.Draw(p);
    top_bottom_edges.Draw(p);
    corners.Draw(p);
  }
  if (v_ok) device->SetSamplerState(0, D3DSAMP_ADDRESSV, address_v);
  if (u_ok) device->SetSamplerState(0, D3DSAMP_ADDRESSU, address_u);
}

}  // namespace menu2
