/*
 * Works out which vertices a material's faces use and where their middle lies. The index buffer is
 * read first, giving a sorted list without duplicates; that list then picks the positions to read
 * from the vertex buffer. Each buffer is locked read-only and unlocked before the function
 * returns.
 */
#include "model/instance/subset_vertices.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {

// Index is the width of the buffer's entries. A face takes three of them, so a range with
// FaceStart 2 and FaceCount 4 begins at entry 6 and reads 12.
template <typename Index>
void CollectFaceIndices(const void* data, const D3DXATTRIBUTERANGE& range, uint32_t vertexCount,
                        std::vector<uint16_t>& out) {
  const auto* indices = static_cast<const Index*>(data) + size_t{range.FaceStart} * 3;
  for (size_t i = 0; i < size_t{range.FaceCount} * 3; ++i) {
    // The list holds 16-bit indices, so larger ones are dropped; the cast alone would turn 65536
    // into 0 and name a wrong vertex.
    if (indices[i] < vertexCount && indices[i] <= 0xFFFF) out.push_back(static_cast<uint16_t>(indices[i]));
  }
}

}  // namespace

std::vector<uint16_t> ReadSubsetVertices(ID3DXMesh* mesh, const std::vector<D3DXATTRIBUTERANGE>& table,
                                         uint32_t attribute) {
  std::vector<uint16_t> vertices;
  void* data = nullptr;
  if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data))) return vertices;
  const uint64_t faces = mesh->GetNumFaces();
  const uint32_t vertexCount = mesh->GetNumVertices();
  const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
  for (const D3DXATTRIBUTERANGE& range : table) {
    // Added in 64 bits, since a 32-bit sum could wrap round to a small number and let a range
    // beyond the mesh through.
    if (range.AttribId != attribute || uint64_t{range.FaceStart} + range.FaceCount > faces) continue;
    if (wide) {
      CollectFaceIndices<uint32_t>(data, range, vertexCount, vertices);
    } else {
      CollectFaceIndices<uint16_t>(data, range, vertexCount, vertices);
    }
  }
  mesh->UnlockIndexBuffer();
  std::sort(vertices.begin(), vertices.end());
  vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
  return vertices;
}

D3DXVECTOR3 SubsetCentre(ID3DXMesh* mesh, const std::vector<uint16_t>& vertices) {
  const uint32_t stride = mesh->GetNumBytesPerVertex();
  void* data = nullptr;
  if (stride < sizeof(D3DXVECTOR3) || FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data)))
    return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 low(FLT_MAX, FLT_MAX, FLT_MAX);
  D3DXVECTOR3 high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  // The indices are not checked here, so they must come from this same mesh, as ReadSubsetVertices
  // gives them. With an empty list the two extremes cancel out and the centre is the origin.
  for (const uint16_t index : vertices) {
    D3DXVECTOR3 position;
    // Copied out byte by byte because the stride need not keep positions aligned.
    std::memcpy(&position, static_cast<const uint8_t*>(data) + size_t{index} * stride, sizeof position);
    low = D3DXVECTOR3(std::min(low.x, position.x), std::min(low.y, position.y), std::min(low.z, position.z));
    high = D3DXVECTOR3(std::max(high.x, position.x), std::max(high.y, position.y), std::max(high.z, position.z));
  }
  mesh->UnlockVertexBuffer();
  return D3DXVECTOR3((low.x + high.x) / 2.0f, (low.y + high.y) / 2.0f, (low.z + high.z) / 2.0f);
}
