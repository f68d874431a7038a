#pragma once
// What a billboard starts as. Width and height are half-extents (the quad spans twice each);
// the pivot runs from -1 (left or top edge) through 0 (centre) to 1 (right or bottom edge) and
// says where the position lies in the quad; the UV rectangle is in units of the image.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

struct SBillboardDesc {
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  float width = 0.0f;
  float height = 0.0f;
  float pivotX = 0.0f;
  float pivotY = 0.0f;
  float rotation = 0.0f;  // radians
  uint32_t color = 0;     // ARGB
  float uv[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, top, right, bottom
};

// A centred description: size = (width, height), uv = (left, top, right, bottom).
void SetBillboardDesc(SBillboardDesc* out, const D3DXVECTOR3& position, const float size[2], uint32_t color,
                      float rotation, const float uv[4]);
