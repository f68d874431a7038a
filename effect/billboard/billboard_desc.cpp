/*
 * Fills a description from separate values, resetting it first so that the pivot is zero and the
 * quad centred.
 */
#include "effect/billboard/billboard_desc.h"

void SetBillboardDesc(SBillboardDesc* out, const D3DXVECTOR3& position, const float size[2], uint32_t color,
                      float rotation, const float uv[4]) {
  *out = SBillboardDesc{};
  out->position = position;
  out->width = size[0];
  out->height = size[1];
  out->rotation = rotation;
  out->color = color;
  for (int i = 0; i < 4; ++i) out->uv[i] = uv[i];
}
