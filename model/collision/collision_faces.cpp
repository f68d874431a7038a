/*
 * Derives the per-face data of a collision mesh from its corners and attribute ranges.
 * CreateFaceInfo checks the input arrays, gives each face a material, sizes the output arrays and
 * then runs DeriveFace over the faces in order. Materials must be assigned before DeriveFace,
 * which files each face under its material and, if its normal passes the slope limit, among the
 * floor faces too.
 */
#include <algorithm>
#include <cmath>

#include "model/collision/collision_load.h"
#include "model/collision/collision_log.h"

namespace {

constexpr const char* kFaceOperation = "CreateFaceInfo";

bool Refuse() {
  LogCollision(kFaceOperation, "error.");
  return false;
}

// Every range must lie within the faces and name a material (or none, -1).
bool AssignFaceMaterials(CollisionMesh* c) {
  const uint32_t faces = c->FaceCount();
  const auto materials = static_cast<uint32_t>(c->materials.size());
  for (const D3DXATTRIBUTERANGE& range : c->attributeRanges) {
    if (range.AttribId == 0xFFFFFFFFu) continue;
    // The start is tested first so that the subtraction cannot wrap. With 10 faces, a range from 8
    // may hold 2 faces, and one of 3 is refused.
    if (range.AttribId >= materials || range.FaceStart > faces || range.FaceCount > faces - range.FaceStart)
      return false;
    std::fill_n(c->faceMaterials.begin() + range.FaceStart, range.FaceCount, static_cast<int32_t>(range.AttribId));
  }
  return true;
}

// A quarter turn in the xz plane that drops y: an edge along +x gives +z.
D3DXVECTOR3 EdgeNormal(const D3DXVECTOR3& edge) {
  D3DXVECTOR3 normal(-edge.z, 0.0f, edge.x);
  return *D3DXVec3Normalize(&normal, &normal);
}

void DeriveFace(CollisionMesh* c, uint32_t f) {
  const D3DXVECTOR3& v0 = c->Corner(f, 0);
  const D3DXVECTOR3& v1 = c->Corner(f, 1);
  const D3DXVECTOR3& v2 = c->Corner(f, 2);
  c->faceCentres[f] = (v0 + v1 + v2) / 3.0f;
  const float minX = std::min({v0.x, v1.x, v2.x}), maxX = std::max({v0.x, v1.x, v2.x});
  const float minY = std::min({v0.y, v1.y, v2.y}), maxY = std::max({v0.y, v1.y, v2.y});
  const float minZ = std::min({v0.z, v1.z, v2.z}), maxZ = std::max({v0.z, v1.z, v2.z});
  c->faceBoxCentres[f] = D3DXVECTOR3((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, (minZ + maxZ) * 0.5f);
  // Half the diagonal of the box seen from above, so height does not count: sides of 3 and 4 give
  // 2.5.
  c->faceRadii[f] = std::sqrt((maxX - minX) * (maxX - minX) + (maxZ - minZ) * (maxZ - minZ)) / 2.0f;

  D3DXVECTOR3 edges[3];
  const D3DXVECTOR3* corners[3] = {&v0, &v1, &v2};
  for (int i = 0; i < 3; ++i) {
    const D3DXVECTOR3 edge = *corners[i] - *corners[(i + 1) % 3];
    D3DXVec3Normalize(&edges[i], &edge);
  }
  SFaceInfo& info = c->faceInfos[f];
  // Each edge points from the next corner back to its own; the two signs cancel in the cross
  // product, leaving the normal of the winding v0, v1, v2.
  D3DXVec3Cross(&info.normal, &edges[0], &edges[1]);
  D3DXVec3Normalize(&info.normal, &info.normal);
  for (int i = 0; i < 3; ++i) info.edgeNormal[i] = EdgeNormal(edges[i]);
  D3DXPlaneFromPoints(&c->facePlanes[f], &v0, &v1, &v2);

  const auto material = static_cast<size_t>(c->faceMaterials[f]);
  c->facesByMaterial[material].push_back(static_cast<uint16_t>(f));
  if (info.normal.y > kWalkableSlopeLimit) c->floorFacesByMaterial[material].push_back(static_cast<uint16_t>(f));
}

}  // namespace

bool CreateFaceInfo(CollisionMesh* c) {
  if (c->indices.empty() || c->positions.empty() || c->materials.empty()) return Refuse();
  const uint32_t faces = c->FaceCount();
  if (c->faceMaterials.size() != faces) return Refuse();
  // Faces that no range covers keep material 0, which exists because the list is not empty.
  std::fill(c->faceMaterials.begin(), c->faceMaterials.end(), 0);
  if (!AssignFaceMaterials(c)) return Refuse();
  c->faceCentres.resize(faces);
  c->faceBoxCentres.resize(faces);
  c->faceRadii.resize(faces);
  c->faceInfos.resize(faces);
  c->facePlanes.resize(faces);
  c->floorFacesByMaterial.assign(c->materials.size(), {});
  c->facesByMaterial.assign(c->materials.size(), {});
  for (uint32_t f = 0; f < faces; ++f) DeriveFace(c, f);
  return true;
}
