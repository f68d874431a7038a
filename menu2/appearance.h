#pragma once
// What every menu appearance shares: its serial and dirty flag, the draw parameter's matrix, the
// vertex format of the standard appearances and the rounding they snap positions with.
#include <cstdint>

#include "platform/win/types.h"
#include "vlib/records/game_records_menu_appearance.h"

namespace menu2 {

// Pre-transformed position, diffuse colour, one texture coordinate pair.
inline constexpr uint32_t kAppearanceFvf = 0x144;

struct SAppearanceVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(SAppearanceVertex) == 28);

struct SPoint3 {
  float x, y, z;
};

class CAppearance {
 public:
  CAppearance();
  virtual ~CAppearance();
  CAppearance(const CAppearance&) = delete;
  CAppearance& operator=(const CAppearance&) = delete;

  virtual void Layout() = 0;
  virtual void Draw(const SAppearanceParam& p) = 0;

  // Lays out again when dirty, then draws.
  void Render(const SAppearanceParam& p);

  int serial;
  uint8_t dirty = 1;
};

// The parameter's matrix, worked out when `transform` is null: the shared identity for
// (0, 0, scale 1), else scaling by `scale` then moving to (x, y).
const matrix4x4_t* GetMatrix(SAppearanceParam& p);
// A parameter {x, y, 1, alpha} whose matrix is still to be worked out.
SAppearanceParam MakeParam(float x, float y, float alpha = 1.0f);

// One point through a matrix, divided by w as a coordinate transform.
SPoint3 TransformPoint(const matrix4x4_t& m, const SPoint3& point);
// `count` points into the first three floats of records `out_stride` bytes apart.
void TransformPoints(const matrix4x4_t* m, const SPoint3* in, void* out, uint32_t out_stride,
                     int count);

struct SRectF {
  float left, top, right, bottom;
};

// The rectangle at `origin` of `size` under the parameter's matrix; corners as they come out.
SRectF TransformRect(const float origin[2], const float size[2], SAppearanceParam& p);

// Diffuse colours of `count` records `stride` bytes apart, white with the parameter's alpha.
bool FillVertexAlpha(const SAppearanceParam& p, uint32_t* colours, int count,
                     uint32_t stride = sizeof(SAppearanceVertex));

// Alpha 0..1 to a byte: NaN and anything not above 0 give 0, 1 and above 255.
int AlphaByte(float alpha);

float RoundHalfAway(float v);
void RoundPoint(float dst[2], const float src[2]);

// (int)(v + 0.5) as the float expression truncates toward zero; out-of-range values and NaN
// give INT_MIN, as the processor's conversion does.
int TruncateHalfUp(float v);
// A float truncated toward zero, INT_MIN when it does not fit.
int TruncateToInt(double v);

}  // namespace menu2
