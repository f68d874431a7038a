/*
 * Turns three corner offsets into screen vertices: each is oriented, moved to the position and
 * projected. Draw submits them at once as a single triangle, while a batch takes the same vertices
 * through BuildVertices.
 */
#include "effect/billboard/triangle.h"

#include "effect/billboard/billboard_projection.h"
#include "effect/billboard/primitive.h"
#include "effect/resources/billboard_view.h"

CTriangle::CTriangle(const SBillboardDesc& desc, int layer, double life) : CBillboard(desc, layer, life) {}

bool CTriangle::Draw() {
  alignas(16) unsigned char vertices[kBillboardMaxVertices * kBillboardVertexBytes];
  if (BuildVertices(vertices) == 0) return false;
  return DrawVertices(D3DPT_TRIANGLELIST, 1, vertices);
}

int CTriangle::BuildVertices(void* out) {
  const SBillboardView& view = GetBillboardView();
  D3DXMATRIX translation;
  D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
  const D3DXMATRIX m = AxisOrientation(rotation, alignToAxis, axis) * translation;
  const uint32_t alphaByte = color >> 24;
  const float u = uv[0] * URatio();
  const float v = uv[1] * VRatio();
  auto* vertices = static_cast<SScreenVertex*>(out);
  for (int i = 0; i < 3; ++i) {
    D3DXVECTOR3 world;
    D3DXVec3TransformCoord(&world, &corners[i], &m);
    SProjectedPoint p;
    // One corner that does not project drops the whole triangle; returning 0 leaves the batch
    // count unchanged, so vertices already written get overwritten.
    if (!ProjectBillboardPoint(view, world, &p)) return 0;
    // Both alphas multiply as fractions of 255: 128 and 128 give 16384 / 255 = 64.
    const uint32_t cornerAlpha = (alphaByte * (cornerColor[i] >> 24)) / 255;
    const uint32_t diffuse = VertexColor((cornerColor[i] & 0x00FFFFFFu) | (cornerAlpha << 24));
    vertices[i] = {p.x, p.y, p.z, p.rhw, diffuse, BillboardFogSpecular(view, p.w), u + cornerUV[i][0],
                   v + cornerUV[i][1]};
  }
  // Flush draws two triangles for every four vertices, so a count of three would shift later
  // billboards off their indices.
  vertices[3] = vertices[2];
  return 4;
}
