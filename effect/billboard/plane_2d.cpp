/*
 * Builds a quad whose size is in pixels, so distance does not shrink it.
 */
#include "effect/billboard/plane_2d.h"

#include "effect/billboard/billboard_projection.h"
#include "effect/resources/billboard_view.h"

C2DPlane::C2DPlane(const SBillboardDesc& desc, int layer, double life) : CBillboard(desc, layer, life) {}

int C2DPlane::BuildVertices(void* out) {
  // Unless projected is set, the position is used directly as screen coordinates.
  SProjectedPoint centre{position.x, position.y, position.z, 1.0f, 1.0f};
  if (projected && !ProjectBillboardPoint(GetBillboardView(), position, &centre)) return 0;
  const float left = -(pivotX + 1.0f) * width;
  const float right = (1.0f - pivotX) * width;
  const float top = -(pivotY + 1.0f) * height;
  const float bottom = (1.0f - pivotY) * height;
  // A constant rhw of 1 leaves texture mapping without perspective, and the zero specular carries
  // no fog factor.
  return WriteScreenQuad(out, centre.x, centre.y, centre.z, 1.0f, left, top, right, bottom, 0);
}
