/*
 * Finds where NORMAL 0 sits in a vertex, checks the whole index list, and then locks the buffer
 * and writes the same three floats into each listed vertex.
 */
#include "model/extension/subset_normals.h"

#include <cstring>

HRESULT OverwriteSubsetNormals(ID3DXMesh* mesh, std::span<const uint32_t> vertices, const D3DXVECTOR3& normal) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (mesh == nullptr || FAILED(mesh->GetDeclaration(declaration))) return E_FAIL;
  const uint32_t stride = mesh->GetNumBytesPerVertex();
  uint32_t offset = UINT32_MAX;
  for (const D3DVERTEXELEMENT9& element : declaration) {
    // Stream 0xFF is the end marker of a declaration.
    if (element.Stream == 0xFF) break;
    if (element.Usage == D3DDECLUSAGE_NORMAL && element.UsageIndex == 0) {
      offset = element.Offset;
      break;
    }
  }
  const float xyz[3] = {normal.x, normal.y, normal.z};
  // With a stride of 32, an offset of 20 fits (20 + 12 = 32) and 24 does not.
  if (offset == UINT32_MAX || uint64_t{offset} + sizeof xyz > stride) return E_FAIL;
  const uint32_t count = mesh->GetNumVertices();
  // Checked before the lock, so a bad index leaves no half-written buffer.
  for (const uint32_t index : vertices) {
    if (index >= count) return E_INVALIDARG;
  }
  void* data = nullptr;
  const HRESULT hr = mesh->LockVertexBuffer(0, &data);
  if (FAILED(hr)) return hr;
  auto* bytes = static_cast<uint8_t*>(data);
  for (const uint32_t index : vertices) {
    std::memcpy(bytes + static_cast<size_t>(index) * stride + offset, xyz, sizeof xyz);
  }
  mesh->UnlockVertexBuffer();
  return hr;
}
