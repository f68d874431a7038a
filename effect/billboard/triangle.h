#pragma once
// A billboard as one screen triangle: three corners around the position, oriented like a world
// quad, each with its own colour and texture offset.
#include "effect/billboard/billboard.h"

class CTriangle : public CBillboard {
 public:
  CTriangle(const SBillboardDesc& desc, int layer, double life);

  bool Draw() override;
  // Four vertices, the fourth repeating the third, so that in a batch of quads the second
  // triangle has no area.
  int BuildVertices(void* out) override;

  D3DXVECTOR3 corners[3] = {};  // relative to the position
  float cornerUV[3][2] = {};
  uint32_t cornerColor[3] = {};
  bool alignToAxis = false;
  D3DXVECTOR3 axis{0.0f, 1.0f, 0.0f};
};
