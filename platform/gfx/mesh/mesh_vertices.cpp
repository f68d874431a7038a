/*
 * Finds elements in a declaration and copies out a mesh's indices, checked against its vertex
 * count.
 */
#include "platform/gfx/mesh/mesh_vertices.h"

#include <vector>

namespace gfx_mesh {

ElementSlot FindElement(const D3DVERTEXELEMENT9* declaration, uint8_t usage, uint8_t usageIndex) {
  const uint32_t length = D3DXGetDeclLength(declaration);
  for (uint32_t i = 0; i < length; ++i) {
    const D3DVERTEXELEMENT9& element = declaration[i];
    // Only stream 0 is considered, and the first match wins. An element found in another stream
    // counts as absent.
    if (element.Stream == 0 && element.Usage == usage && element.UsageIndex == usageIndex)
      return ElementSlot{element.Offset, element.Type};
  }
  return ElementSlot{};
}

bool ReadIndices(ID3DXMesh* mesh, std::vector<uint32_t>* indices) {
  const uint32_t count = mesh->GetNumFaces() * 3;
  const uint32_t vertices = mesh->GetNumVertices();
  void* data = nullptr;
  if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data))) return false;
  indices->resize(count);
  const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
  bool inRange = true;
  for (uint32_t i = 0; i < count; ++i) {
    (*indices)[i] =
        wide ? static_cast<const uint32_t*>(data)[i] : static_cast<const uint16_t*>(data)[i];
    // With 4 vertices, index 4 is already out of range. The loop runs on regardless, so the unlock
    // below is reached in either case.
    if ((*indices)[i] >= vertices) inRange = false;
  }
  mesh->UnlockIndexBuffer();
  return inRange;
}

}  // namespace gfx_mesh
