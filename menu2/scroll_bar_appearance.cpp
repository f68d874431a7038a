/*
 * Builds and draws a scroll bar thumb and answers which part of the bar a point hits. All geometry
 * is worked out as a vertical bar, with y running along the track, and turned afterwards for the
 * other orientation. Layout stores the turned quads, which Draw only transforms and submits, so a
 * change of position, page, range or length shows after the next Layout. The hit rectangles are
 * instead computed from the current values on each call.
 */
#include "menu2/scroll_bar_appearance.h"

#include <algorithm>
#include <cmath>

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/drawing/graphic_device.h"
#include "menu2/frame_images.h"
#include "menu2/quad_batch.h"

namespace menu2 {
namespace {

// Right and bottom edges are excluded, so a point on the border of two adjoining rectangles hits
// just one, and an empty rectangle hits nothing.
bool Inside(const SRectF& r, const float point[2]) {
  return r.left <= point[0] && point[0] < r.right && r.top <= point[1] && point[1] < r.bottom;
}

const uint16_t* SharedIndices() {
  static const std::array<uint16_t, 18> indices = [] {
    std::array<uint16_t, 18> filled{};
    FillQuadIndices(filled.data(), 3);
    return filled;
  }();
  return indices.data();
}

matrix4x4_t Multiply(const matrix4x4_t& a, const matrix4x4_t& b) {
  matrix4x4_t out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
      out.m[r][c] = sum;
    }
  }
  return out;
}

}  // namespace

bool CScrollBarAppearance::HitThumb(const float point[2], const SAppearanceParam& p) {
  return Inside(GetThumbRect(p), point);
}
bool CScrollBarAppearance::HitTrack(const float point[2], const SAppearanceParam& p) {
  return Inside(GetTrackRect(p), point);
}
bool CScrollBarAppearance::HitBeforeThumb(const float point[2], const SAppearanceParam& p) {
  return Inside(GetBeforeThumbRect(p), point);
}
bool CScrollBarAppearance::HitAfterThumb(const float point[2], const SAppearanceParam& p) {
  return Inside(GetAfterThumbRect(p), point);
}

CStandardScrollBarAppearance::CStandardScrollBarAppearance(float length_, int orientation_,
                                                           const float origin_[2],
                                                           const float margins_[4]) {
  length = length_;
  orientation = orientation_;
  std::copy(origin_, origin_ + 2, origin);
  std::copy(margins_, margins_ + 4, margins);
  // The base class starts with rotation_dirty set, so the identity stored below is replaced on
  // first use if the bar is turned.
  texture = GetFrameImage(4);
  rotation = *IdentityMatrix();
  SharedIndices();
}

// The page is a fraction of the length, and the thumb moves over what is left: length 100, page
// 0.25 and position 50 in 0 to 100 give 50 * 75 / 100 = 37.5. The position is not clamped here.
float CStandardScrollBarAppearance::ThumbStart() const {
  // An empty range would divide by zero: the thumb then stays at the start.
  if (range_max == range_min) return 0.0f;
  const float L = length, P = length * page;
  return static_cast<float>(position - range_min) * (L - P) /
         static_cast<float>(range_max - range_min);
}

// Margins are multiples of half the image size, in the order left, top, right, bottom. The
// rotation stands on the left of the product, so under Direct3D's row-vector convention it applies
// before the placement matrix. Turning can swap the corners, hence the minimum and maximum.
SRectF CStandardScrollBarAppearance::BarRect(float y0, float y1, const SAppearanceParam& param) {
  const float hw = texture ? static_cast<float>(texture->imageWidth) / 2 : 8.0f;
  SAppearanceParam p = param;
  EnsureRotation();
  const matrix4x4_t m = Multiply(rotation, *GetMatrix(p));
  const SPoint3 a = TransformPoint(m, {-hw * margins[0], y0, 0});
  const SPoint3 b = TransformPoint(m, {hw * margins[2], y1, 0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

SRectF CStandardScrollBarAppearance::GetThumbRect(const SAppearanceParam& p) {
  const float hh = texture ? static_cast<float>(texture->imageHeight) / 2 : 8.0f;
  const float T0 = ThumbStart();
  return BarRect(T0 - hh * margins[1], T0 + length * page + hh * margins[3], p);
}

SRectF CStandardScrollBarAppearance::GetTrackRect(const SAppearanceParam& p) {
  const float hh = texture ? static_cast<float>(texture->imageHeight) / 2 : 8.0f;
  return BarRect(-hh * margins[1], length + hh * margins[3], p);
}

// Ends exactly where the thumb rectangle begins, and is empty while the thumb is at the start.
SRectF CStandardScrollBarAppearance::GetBeforeThumbRect(const SAppearanceParam& p) {
  const float hh = texture ? static_cast<float>(texture->imageHeight) / 2 : 8.0f;
  return BarRect(-hh * margins[1], ThumbStart() - hh * margins[1], p);
}

SRectF CStandardScrollBarAppearance::GetAfterThumbRect(const SAppearanceParam& p) {
  const float hh = texture ? static_cast<float>(texture->imageHeight) / 2 : 8.0f;
  return BarRect(ThumbStart() + length * page + hh * margins[3], length + hh * margins[3], p);
}

// A new orientation takes effect only when rotation_dirty is set with it.
void CStandardScrollBarAppearance::EnsureRotation() {
  if (rotation_dirty) {
    rotation_dirty = 0;
    if (orientation == 1) {
      const float angle = -1.5707964f;
      const float c = std::cos(angle), s = std::sin(angle);
      rotation = matrix4x4_t{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    } else {
      rotation = *IdentityMatrix();
    }
  }
}

void CStandardScrollBarAppearance::Layout() {
  count = 0;
  if (!texture || !texture->texture) return;
  const float W = static_cast<float>(texture->imageWidth);
  const float H = static_cast<float>(texture->imageHeight);
  const float hw = W / 2, hh = H / 2;
  const float P = length * page;
  const float T0 = ThumbStart();
  const float x = origin[0] - static_cast<float>(TruncateToInt(hw / 2));
  // Adds one quad at y along the track, l long and half the image wide. The half-pixel shift lines
  // texels up with pixel centres in Direct3D 9: a left edge of 96 with an image 16 wide spans 95.5
  // to 103.5.
  auto quad = [&](float y, float l, float u, float v, float su, float sv) {
    const float x0 = static_cast<float>(TruncateHalfUp(x));
    const float y0 = static_cast<float>(TruncateHalfUp(y + origin[1]));
    const float x1 = static_cast<float>(TruncateHalfUp(x0 + hw)) - 0.5f;
    const float y1 = static_cast<float>(TruncateHalfUp(y0 + l)) - 0.5f;
    SPoint3* pos = &positions[4 * count];
    pos[0] = {x0 - 0.5f, y0 - 0.5f, 0};
    pos[1] = {x1, y0 - 0.5f, 0};
    pos[2] = {x1, y1, 0};
    pos[3] = {x0 - 0.5f, y1, 0};
    SAppearanceVertex* v4 = &vertices[4 * count];
    const float uv[4][2] = {{u, v}, {u + su, v}, {u + su, v + sv}, {u, v + sv}};
    for (int k = 0; k < 4; ++k) v4[k] = {0, 0, 0, 1.0f, 0xFFFFFFFFu, uv[k][0], uv[k][1]};
    ++count;
  };
  int t = 0;
  if (P > 0) t = TruncateHalfUp(P);
  if (P > 0 && t > 0) {
    // The body samples a limited strip and stretches it over the thumb: with an image 32 high and
    // t 25, body is 13, so 14 texel rows cover 25 pixels.
    const float body = static_cast<float>(std::min(TruncateToInt(hh - 2.5f), t));
    quad(T0, static_cast<float>(t), 0.5f, 1 / H, 0.5f, body / H + 1 / H);
  } else {
    t = 0;
  }
  // The caps lie outside the thumb's span, one before and one after it; without a body they meet
  // at T0.
  quad(T0 - H / 4, H / 4, 0, 0, 0.5f, 0.25f);
  quad(T0 + static_cast<float>(t), H / 4, 0, 0.25f, 0.5f, 0.25f);
  EnsureRotation();
  // Positions are turned in place. This does not add up over repeated layouts, because each one
  // refills them first.
  for (int i = 0; i < 4 * count; ++i) positions[i] = TransformPoint(rotation, positions[i]);
}

void CStandardScrollBarAppearance::Draw(const SAppearanceParam& param) {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  // The negated comparison also rejects a NaN alpha.
  if (device == nullptr || count == 0 || !(param.alpha > 0.0f) || !texture || !texture->texture) {
    return;
  }
  SAppearanceParam p = param;
  device->SetFVF(kAppearanceFvf);
  DrawQuads(p, texture->texture.get(), SharedIndices(), positions, vertices, count);
}

}  // namespace menu2
