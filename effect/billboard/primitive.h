#pragma once
// A billboard as a quad in the world: it lies in the horizontal plane, turned about its axis,
// laid along it, or turned to face the camera around it.
#include "effect/billboard/billboard.h"

class CPrimitive : public CBillboard {
 public:
  CPrimitive(const SBillboardDesc& desc, int layer, bool alignToAxis, const D3DXVECTOR3& axis, double life);

  int BuildVertices(void* out) override;
  uint32_t GetFVF() const override;
  uint32_t GetVertexSize() const override;

  D3DXVECTOR3 axis;
  bool alignToAxis;
  bool faceCameraAroundAxis = false;

 protected:
  // Rotation and translation of the quad's local corners into the world.
  D3DXMATRIX Orientation() const;
};

// The rotation by `rotation` about `axis`, or (aligned) about the local up followed by the turn of
// the local up onto `axis`; identity when neither applies.
D3DXMATRIX AxisOrientation(float rotation, bool alignToAxis, const D3DXVECTOR3& axis);
