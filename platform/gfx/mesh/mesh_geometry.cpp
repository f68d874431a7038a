/*
 * Computes vertex normals and tangents, and tests a ray against one subset of a mesh. Each entry
 * point finds its elements in the declaration, reads the indices as 32-bit values, and only then
 * locks the vertices for the rest of the call. ReadIndices refuses an index past the last vertex,
 * and the loops rely on that when they address vertex bytes and per-vertex sums without further
 * checks. Normals and tangents are summed over the faces first and written in a second pass, so
 * shared vertices receive a blend of their faces.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/gfx/effect/d3dx_effect.h"
#include "platform/gfx/mesh/mesh_vertices.h"

namespace gfx_mesh {
namespace {

// The mesh's vertex bytes, locked for as long as it lives.
class LockedVertices {
 public:
  // A failed lock leaves bytes_ null. Test the object before calling Vertex, which does not check
  // it.
  LockedVertices(ID3DXMesh* mesh, uint32_t flags) : mesh_(mesh) {
    void* data = nullptr;
    if (SUCCEEDED(mesh->LockVertexBuffer(flags, &data))) bytes_ = static_cast<uint8_t*>(data);
  }
  // Unlocks on every return path, but only if the lock succeeded. The mesh pointer holds no
  // reference, so the mesh must outlive this object.
  ~LockedVertices() {
    if (bytes_) mesh_->UnlockVertexBuffer();
  }
  // A copy would unlock the same buffer a second time.
  LockedVertices(const LockedVertices&) = delete;
  LockedVertices& operator=(const LockedVertices&) = delete;
  uint8_t* Vertex(uint32_t index) const {
    return bytes_ + size_t{index} * mesh_->GetNumBytesPerVertex();
  }
  explicit operator bool() const { return bytes_ != nullptr; }

 private:
  ID3DXMesh* mesh_;
  uint8_t* bytes_ = nullptr;
};

float AngleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const float lengths = D3DXVec3Length(&a) * D3DXVec3Length(&b);
  // Written as a negated comparison so that NaN lengths are caught along with zero ones.
  if (!(lengths > 0.0f)) return 0.0f;
  // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
  const float cosine = std::fmax(-1.0f, std::fmin(1.0f, D3DXVec3Dot(&a, &b) / lengths));
  return std::acos(cosine);
}

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  // A zero vector stays zero instead of being divided by its length, so degenerate faces add
  // nothing and vertices without faces get a zero result.
  if (!(D3DXVec3Length(&v) > 0.0f)) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  D3DXVec3Normalize(&out, &v);
  return out;
}

}  // namespace
}  // namespace gfx_mesh

// The adjacency argument is ignored: faces are joined only through shared indices, so vertices
// duplicated at one position keep separate normals.
HRESULT D3DXComputeNormals(ID3DXBaseMesh* mesh, const uint32_t*) {
  if (!mesh) return D3DERR_INVALIDCALL;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  mesh->GetDeclaration(declaration);
  const gfx_mesh::ElementSlot position =
      gfx_mesh::FindElement(declaration, D3DDECLUSAGE_POSITION, 0);
  const gfx_mesh::ElementSlot normal = gfx_mesh::FindElement(declaration, D3DDECLUSAGE_NORMAL, 0);
  if (!position || !normal) return D3DERR_INVALIDCALL;
  std::vector<uint32_t> indices;
  if (!gfx_mesh::ReadIndices(mesh, &indices)) return D3DERR_INVALIDCALL;
  gfx_mesh::LockedVertices vertices(mesh, 0);
  if (!vertices) return D3DERR_INVALIDCALL;

  std::vector<D3DXVECTOR3> sums(mesh->GetNumVertices(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  for (size_t face = 0; face < indices.size() / 3; ++face) {
    const uint32_t* corner = &indices[face * 3];
    D3DXVECTOR3 p[3];
    for (int i = 0; i < 3; ++i) p[i] = gfx_mesh::ReadVector3(vertices.Vertex(corner[i]), position);
    const D3DXVECTOR3 e1 = p[1] - p[0], e2 = p[2] - p[0];
    D3DXVECTOR3 faceNormal;
    D3DXVec3Cross(&faceNormal, &e1, &e2);
    faceNormal = gfx_mesh::Normalized(faceNormal);
    for (int i = 0; i < 3; ++i) {
      const D3DXVECTOR3 toNext = p[(i + 1) % 3] - p[i];
      const D3DXVECTOR3 toPrevious = p[(i + 2) % 3] - p[i];
      // Weighting by the corner's angle makes the result independent of how a flat surface is cut:
      // a square corner split into two 45 degree triangles adds as much as one 90 degree corner.
      sums[corner[i]] += faceNormal * gfx_mesh::AngleBetween(toNext, toPrevious);
    }
  }
  for (uint32_t v = 0; v < sums.size(); ++v)
    gfx_mesh::WriteVector3(vertices.Vertex(v), normal, gfx_mesh::Normalized(sums[v]));
  return D3D_OK;
}

HRESULT D3DXComputeTangent(ID3DXMesh* mesh, uint32_t textureStage, uint32_t tangentIndex,
                           uint32_t binormalIndex, uint32_t, const uint32_t*) {
  // The index limits come before the casts to uint8_t, where 256 would otherwise wrap to 0 and
  // match the wrong element.
  if (!mesh || textureStage > 7 || tangentIndex > 0xFF) return D3DERR_INVALIDCALL;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  mesh->GetDeclaration(declaration);
  const gfx_mesh::ElementSlot position =
      gfx_mesh::FindElement(declaration, D3DDECLUSAGE_POSITION, 0);
  const gfx_mesh::ElementSlot texcoord =
      gfx_mesh::FindElement(declaration, D3DDECLUSAGE_TEXCOORD, static_cast<uint8_t>(textureStage));
  const gfx_mesh::ElementSlot tangent =
      gfx_mesh::FindElement(declaration, D3DDECLUSAGE_TANGENT, static_cast<uint8_t>(tangentIndex));
  const gfx_mesh::ElementSlot normal = gfx_mesh::FindElement(declaration, D3DDECLUSAGE_NORMAL, 0);
  gfx_mesh::ElementSlot binormal;
  // D3DX_DEFAULT means no binormal is wanted, and the empty slot then skips the write below. An
  // index that is given must exist in the declaration.
  if (binormalIndex != D3DX_DEFAULT) {
    if (binormalIndex > 0xFF) return D3DERR_INVALIDCALL;
    binormal = gfx_mesh::FindElement(declaration, D3DDECLUSAGE_BINORMAL,
                                     static_cast<uint8_t>(binormalIndex));
    if (!binormal) return D3DERR_INVALIDCALL;
  }
  if (!position || !texcoord || !tangent || texcoord.type > D3DDECLTYPE_FLOAT4)
    return D3DERR_INVALIDCALL;
  std::vector<uint32_t> indices;
  if (!gfx_mesh::ReadIndices(mesh, &indices)) return D3DERR_INVALIDCALL;
  gfx_mesh::LockedVertices vertices(mesh, 0);
  if (!vertices) return D3DERR_INVALIDCALL;

  const uint32_t count = mesh->GetNumVertices();
  std::vector<D3DXVECTOR3> tangents(count, D3DXVECTOR3(0, 0, 0));
  std::vector<D3DXVECTOR3> binormals(count, D3DXVECTOR3(0, 0, 0));
  for (size_t face = 0; face < indices.size() / 3; ++face) {
    const uint32_t* corner = &indices[face * 3];
    D3DXVECTOR3 p[3], t[3];
    for (int i = 0; i < 3; ++i) {
      p[i] = gfx_mesh::ReadVector3(vertices.Vertex(corner[i]), position);
      t[i] = gfx_mesh::ReadVector3(vertices.Vertex(corner[i]), texcoord);
    }
    const D3DXVECTOR3 e1 = p[1] - p[0], e2 = p[2] - p[0];
    const float du1 = t[1].x - t[0].x, dv1 = t[1].y - t[0].y;
    const float du2 = t[2].x - t[0].x, dv2 = t[2].y - t[0].y;
    // Solves e1 = du1 * T + dv1 * B and e2 = du2 * T + dv2 * B for T and B. With texture
    // coordinates (0,0), (1,0) and (0,1) the determinant is 1, T is e1 and B is e2.
    const float determinant = du1 * dv2 - du2 * dv1;
    // Texture coordinates that span no area give no direction, and dividing would spread
    // infinities to the shared vertices. A FLOAT1 coordinate reads its second component as 0, so
    // every face ends here.
    if (determinant == 0.0f) continue;
    const float r = 1.0f / determinant;
    const D3DXVECTOR3 faceTangent = (e1 * dv2 - e2 * dv1) * r;
    const D3DXVECTOR3 faceBinormal = (e2 * du1 - e1 * du2) * r;
    for (int i = 0; i < 3; ++i) {
      tangents[corner[i]] += faceTangent;
      binormals[corner[i]] += faceBinormal;
    }
  }
  for (uint32_t v = 0; v < count; ++v) {
    D3DXVECTOR3 result = tangents[v];
    // The projection presumes a normal of unit length. Without a normal element the summed tangent
    // is just normalized.
    if (normal) {
      // Gram-Schmidt against the vertex normal keeps the tangent in the surface.
      const D3DXVECTOR3 n = gfx_mesh::ReadVector3(vertices.Vertex(v), normal);
      result = result - n * D3DXVec3Dot(&n, &result);
    }
    gfx_mesh::WriteVector3(vertices.Vertex(v), tangent, gfx_mesh::Normalized(result));
    if (binormal)
      gfx_mesh::WriteVector3(vertices.Vertex(v), binormal, gfx_mesh::Normalized(binormals[v]));
  }
  return D3D_OK;
}

HRESULT D3DXIntersectSubset(ID3DXBaseMesh* mesh, uint32_t attribId, const D3DXVECTOR3* rayPos,
                            const D3DXVECTOR3* rayDir, bool* hit, uint32_t* faceIndex, float* u,
                            float* v, float* distance, ID3DXBuffer** allHits,
                            uint32_t* countOfHits) {
  // The remaining outputs are optional. A miss still returns D3D_OK with *hit false, and leaves
  // faceIndex, u, v and distance as they were.
  if (!mesh || !rayPos || !rayDir || !hit) return D3DERR_INVALIDCALL;
  *hit = false;
  if (allHits) *allHits = nullptr;
  if (countOfHits) *countOfHits = 0;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  mesh->GetDeclaration(declaration);
  const gfx_mesh::ElementSlot position =
      gfx_mesh::FindElement(declaration, D3DDECLUSAGE_POSITION, 0);
  if (!position) return D3DERR_INVALIDCALL;
  std::vector<uint32_t> indices;
  if (!gfx_mesh::ReadIndices(mesh, &indices)) return D3DERR_INVALIDCALL;
  uint32_t* attributes = nullptr;
  if (FAILED(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes))) return D3DERR_INVALIDCALL;
  // Copied so that the attribute buffer can be unlocked before the vertices are locked.
  std::vector<uint32_t> faceIds(attributes, attributes + mesh->GetNumFaces());
  mesh->UnlockAttributeBuffer();

  gfx_mesh::LockedVertices vertices(mesh, D3DLOCK_READONLY);
  if (!vertices) return D3DERR_INVALIDCALL;
  std::vector<D3DXINTERSECTINFO> hits;
  for (uint32_t face = 0; face < faceIds.size(); ++face) {
    if (faceIds[face] != attribId) continue;
    D3DXVECTOR3 p[3];
    for (int i = 0; i < 3; ++i)
      p[i] = gfx_mesh::ReadVector3(vertices.Vertex(indices[size_t{face} * 3 + i]), position);
    float hitU = 0, hitV = 0, hitDistance = 0;
    // A negative distance lies behind the ray's origin and is not a hit.
    if (D3DXIntersectTri(&p[0], &p[1], &p[2], rayPos, rayDir, &hitU, &hitV, &hitDistance) &&
        hitDistance >= 0.0f)
      hits.push_back(D3DXINTERSECTINFO{face, hitU, hitV, hitDistance});
  }
  if (hits.empty()) return D3D_OK;
  // The strict comparison keeps the lowest face index when distances tie. The list itself stays in
  // face order, not sorted by distance.
  size_t nearest = 0;
  for (size_t i = 1; i < hits.size(); ++i)
    if (hits[i].Dist < hits[nearest].Dist) nearest = i;
  *hit = true;
  if (faceIndex) *faceIndex = hits[nearest].FaceIndex;
  if (u) *u = hits[nearest].U;
  if (v) *v = hits[nearest].V;
  if (distance) *distance = hits[nearest].Dist;
  if (countOfHits) *countOfHits = static_cast<uint32_t>(hits.size());
  if (allHits) {
    // The buffer holds the nearest hit as well as the others, and the caller releases it.
    const uint32_t bytes = static_cast<uint32_t>(hits.size() * sizeof(D3DXINTERSECTINFO));
    const HRESULT hr = D3DXCreateBuffer(bytes, allHits);
    if (FAILED(hr)) return hr;
    std::memcpy((*allHits)->GetBufferPointer(), hits.data(), bytes);
  }
  return D3D_OK;
}
