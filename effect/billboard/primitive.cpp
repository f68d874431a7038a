/*
 * Builds a flat quad in the local XZ plane and carries its corners into the world with one matrix.
 * BuildVertices applies size and pivot locally, then Orientation turns the corners and moves them
 * to the position. The vertices are untransformed world points, so the format and vertex size are
 * overridden together with them.
 */
#include "effect/billboard/primitive.h"

#include "device/graphics/application/d3d_application.h"
#include "model/geometry_helpers.h"

CPrimitive::CPrimitive(const SBillboardDesc& desc, int layer, bool alignToAxisIn, const D3DXVECTOR3& axisIn,
                       double life)
    : CBillboard(desc, layer, life), axis(axisIn), alignToAxis(alignToAxisIn) {}

D3DXMATRIX AxisOrientation(float rotation, bool alignToAxis, const D3DXVECTOR3& axis) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  if (alignToAxis) {
    if (rotation != 0.0f) D3DXMatrixRotationY(&m, rotation);
    const D3DXVECTOR3 localUp(0.0f, 1.0f, 0.0f);
    D3DXMATRIX turn;
    RotationFromTo(&turn, &localUp, &axis);
    // Vectors multiply from the left, so the spin about local up happens before that up is laid
    // onto the axis.
    return m * turn;
  }
  if (rotation != 0.0f) D3DXMatrixRotationAxis(&m, &axis, rotation);
  return m;
}

D3DXMATRIX CPrimitive::Orientation() const {
  D3DXMATRIX translation;
  D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
  if (!faceCameraAroundAxis) return AxisOrientation(rotation, alignToAxis, axis) * translation;
  // Without an application the world origin stands for the eye.
  const D3DXVECTOR3 eye = g_D3DApplication != nullptr ? g_D3DApplication->eye : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 toEye = eye - position;
  D3DXVec3Normalize(&toEye, &toEye);
  D3DXVECTOR3 up;
  PerpendicularUnit(&up, &toEye, &axis);
  const D3DXVECTOR3 localDirection(0.0f, 0.0f, 1.0f);
  const D3DXVECTOR3 localUp(0.0f, 1.0f, 0.0f);
  D3DXMATRIX turn;
  // Local Z is paired with the axis and local Y, the quad's normal, with the perpendicular. The
  // rotation field and alignToAxis play no part in this branch.
  AlignRotation(&turn, &localDirection, &localUp, &axis, &up);
  return turn * translation;
}

int CPrimitive::BuildVertices(void* out) {
  const float left = -(pivotX + 1.0f) * width;
  const float right = (1.0f - pivotX) * width;
  // Top lies toward positive Z, so its signs are opposite to those of the screen quad.
  const float top = (pivotY + 1.0f) * height;
  const float bottom = -(1.0f - pivotY) * height;
  const D3DXVECTOR3 corners[4] = {{left, 0.0f, top}, {right, 0.0f, top}, {left, 0.0f, bottom}, {right, 0.0f, bottom}};
  const D3DXMATRIX m = Orientation();
  float us[4], vs[4];
  CornerTexCoords(us, vs);
  const uint32_t diffuse = VertexColor(color);
  auto* vertices = static_cast<SWorldVertex*>(out);
  for (int i = 0; i < 4; ++i) {
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &corners[i], &m);
    vertices[i] = {p.x, p.y, p.z, diffuse, 0, us[i], vs[i]};
  }
  return 4;
}

uint32_t CPrimitive::GetFVF() const { return kWorldVertexFVF; }

uint32_t CPrimitive::GetVertexSize() const { return sizeof(SWorldVertex); }
