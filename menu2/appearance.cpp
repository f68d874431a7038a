/*
 * Gives menu appearances deferred layout and the arithmetic for placing and colouring them. A draw
 * parameter carries its own matrix, filled in on first need and reused by later calls. The shared
 * identity matrix is recognised by its address, which lets the transforms be skipped.
 */
#include "menu2/appearance.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "menu2/menu_object_serial.h"

namespace menu2 {

CAppearance::CAppearance() : serial(TakeMenuObjectSerial()) {}

CAppearance::~CAppearance() { ReleaseMenuObjectSerial(); }

void CAppearance::Render(const SAppearanceParam& p) {
  if (dirty) {
    // Cleared before the call, so a Layout that marks itself dirty again is repeated at the next
    // Render.
    dirty = 0;
    Layout();
  }
  Draw(p);
}

const matrix4x4_t* GetMatrix(SAppearanceParam& p) {
  // Once set, the matrix wins: later changes to x, y or scale have no effect until `transform` is
  // null again.
  if (p.transform) return p.transform;
  if (p.x == 0.0f && p.y == 0.0f && p.scale == 1.0f) {
    p.transform = IdentityMatrix();
    return p.transform;
  }
  p.matrix = matrix4x4_t{{{p.scale, 0, 0, 0}, {0, p.scale, 0, 0}, {0, 0, 1, 0}, {p.x, p.y, 0, 1}}};
  // This points into the parameter itself, so it must not outlive it, and a copy would still refer
  // to the original's matrix.
  p.transform = &p.matrix;
  return p.transform;
}

SAppearanceParam MakeParam(float x, float y, float alpha) {
  SAppearanceParam p{};
  p.x = x;
  p.y = y;
  p.scale = 1.0f;
  p.alpha = alpha;
  p.transform = nullptr;
  return p;
}

SPoint3 TransformPoint(const matrix4x4_t& m, const SPoint3& v) {
  const float x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
  const float y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
  const float z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
  const float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
  // A w of 0 cannot be divided by, so the point is returned undivided.
  if (w == 1.0f || w == 0.0f) return {x, y, z};
  return {x / w, y / w, z / w};
}

void TransformPoints(const matrix4x4_t* m, const SPoint3* in, void* out, uint32_t out_stride,
                     int count) {
  auto* bytes = static_cast<unsigned char*>(out);
  for (int i = 0; i < count; ++i) {
    const SPoint3 point = m == IdentityMatrix() ? in[i] : TransformPoint(*m, in[i]);
    std::memcpy(bytes + static_cast<size_t>(i) * out_stride, &point, sizeof point);
  }
}

SRectF TransformRect(const float origin[2], const float size[2], SAppearanceParam& p) {
  SRectF r{origin[0], origin[1], origin[0] + size[0], origin[1] + size[1]};
  const matrix4x4_t* m = GetMatrix(p);
  if (m != IdentityMatrix()) {
    // Only two opposite corners are transformed, so a negative scale gives a left greater than the
    // right.
    const SPoint3 a = TransformPoint(*m, {r.left, r.top, 0});
    const SPoint3 b = TransformPoint(*m, {r.right, r.bottom, 0});
    r = {a.x, a.y, b.x, b.y};
  }
  return r;
}

int AlphaByte(float alpha) {
  // Written as a negation so that NaN ends here too. Further down, 0.5 becomes 127.5 + 0.5 = 128.
  if (!(alpha > 0.0f)) return 0;
  if (alpha >= 1.0f) return 255;
  const int a = static_cast<int>(alpha * 255.0f + 0.5f);
  return a < 0 ? 0 : (a > 255 ? 255 : a);
}

bool FillVertexAlpha(const SAppearanceParam& p, uint32_t* colours, int count, uint32_t stride) {
  if (colours == nullptr || count <= 0) return false;
  const uint32_t colour = static_cast<uint32_t>(AlphaByte(p.alpha)) << 24 | 0x00FFFFFFu;
  auto* bytes = reinterpret_cast<unsigned char*>(colours);
  for (int i = 0; i < count; ++i) {
    std::memcpy(bytes + static_cast<size_t>(i) * stride, &colour, sizeof colour);
  }
  return false;
}

int TruncateToInt(double v) {
  // NaN fails both comparisons; the conversion below would be undefined for it and for values
  // outside the range.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT_MIN;
  return static_cast<int>(v);
}

// Differs from RoundHalfAway below zero: -1.5 gives -1 here and -2 there.
int TruncateHalfUp(float v) { return TruncateToInt(v + 0.5f); }

float RoundHalfAway(float v) {
  return static_cast<float>(v < 0 ? TruncateToInt(v - 0.5f) : TruncateToInt(v + 0.5f));
}

void RoundPoint(float dst[2], const float src[2]) {
  for (int i = 0; i < 2; ++i) {
    dst[i] = static_cast<float>(TruncateToInt(src[i] + (src[i] < 0 ? -0.5f : 0.5f)));
  }
}

}  // namespace menu2
