#pragma once
// A colour of four floats (1.0 is full intensity) with the conversions to and from 32-bit ARGB
// that the game's colour arithmetic depends on.
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"

struct D3DXCOLOR : public D3DCOLORVALUE {
  D3DXCOLOR() = default;
  D3DXCOLOR(float red, float green, float blue, float alpha)
      : D3DCOLORVALUE{red, green, blue, alpha} {}
  D3DXCOLOR(const D3DCOLORVALUE& color) : D3DCOLORVALUE(color) {}
  explicit D3DXCOLOR(const float* rgba) : D3DCOLORVALUE{rgba[0], rgba[1], rgba[2], rgba[3]} {}
  // Each channel is its byte times the float nearest 1/255, so that 255 gives exactly 1.0.
  D3DXCOLOR(D3DCOLOR argb)
      : D3DCOLORVALUE{kByteScale * static_cast<float>((argb >> 16) & 0xFF),
                      kByteScale * static_cast<float>((argb >> 8) & 0xFF),
                      kByteScale * static_cast<float>(argb & 0xFF),
                      kByteScale * static_cast<float>(argb >> 24)} {}

  // Each channel clamps to [0, 1] and rounds half up: at least 1 gives 255, at most 0 gives 0,
  // else channel x 255 + 0.5 truncated.
  operator D3DCOLOR() const {
    return (ToByte(a) << 24) | (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(b);
  }
  operator float*() { return &r; }
  operator const float*() const { return &r; }

  D3DXCOLOR& operator+=(const D3DXCOLOR& c) { return *this = *this + c; }
  D3DXCOLOR& operator-=(const D3DXCOLOR& c) { return *this = *this - c; }
  D3DXCOLOR& operator*=(float f) { return *this = *this * f; }
  D3DXCOLOR& operator/=(float f) { return *this = *this / f; }
  D3DXCOLOR operator+() const { return *this; }
  D3DXCOLOR operator-() const { return D3DXCOLOR(-r, -g, -b, -a); }
  D3DXCOLOR operator+(const D3DXCOLOR& c) const {
    return D3DXCOLOR(r + c.r, g + c.g, b + c.b, a + c.a);
  }
  D3DXCOLOR operator-(const D3DXCOLOR& c) const {
    return D3DXCOLOR(r - c.r, g - c.g, b - c.b, a - c.a);
  }
  D3DXCOLOR operator*(float f) const { return D3DXCOLOR(r * f, g * f, b * f, a * f); }
  // Division multiplies by the reciprocal, as the original does.
  D3DXCOLOR operator/(float f) const { return *this * (1.0f / f); }
  friend D3DXCOLOR operator*(float f, const D3DXCOLOR& c) { return c * f; }
  bool operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }

 private:
  static constexpr float kByteScale = 1.0f / 255.0f;
  static uint32_t ToByte(float channel) {
    if (channel >= 1.0f) return 0xFF;
    if (channel <= 0.0f) return 0;
    return static_cast<uint32_t>(channel * 255.0f + 0.5f);
  }
};

// All four channels, alpha included.
inline D3DXCOLOR* D3DXColorAdd(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2) {
  *out = *c1 + *c2;
  return out;
}
inline D3DXCOLOR* D3DXColorSubtract(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2) {
  *out = *c1 - *c2;
  return out;
}
inline D3DXCOLOR* D3DXColorScale(D3DXCOLOR* out, const D3DXCOLOR* c, float s) {
  *out = *c * s;
  return out;
}
inline D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2) {
  *out = D3DXCOLOR(c1->r * c2->r, c1->g * c2->g, c1->b * c2->b, c1->a * c2->a);
  return out;
}
// c1 + s (c2 - c1), per channel.
inline D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2, float s) {
  *out = D3DXCOLOR(c1->r + s * (c2->r - c1->r), c1->g + s * (c2->g - c1->g),
                   c1->b + s * (c2->b - c1->b), c1->a + s * (c2->a - c1->a));
  return out;
}
