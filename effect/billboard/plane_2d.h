#pragma once
// A billboard sized in pixels: its position is a screen point, or a world point projected first.
#include "effect/billboard/billboard.h"

class C2DPlane : public CBillboard {
 public:
  C2DPlane(const SBillboardDesc& desc, int layer, double life);

  int BuildVertices(void* out) override;

  bool projected = false;
};
