/*
 * Searches and extends Direct3D vertex declarations, arrays closed by an element whose stream is
 * 0xFF. Both functions stop at that marker or at the array limit.
 */
#include "model/object/vertex_declaration_elements.h"

namespace {

bool IsEnd(const D3DVERTEXELEMENT9& element) { return element.Stream == 0xFF; }

}  // namespace

int32_t FindDeclElement(ID3DXMesh* mesh, uint8_t usage, uint8_t usageIndex) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (!mesh || FAILED(mesh->GetDeclaration(declaration))) return -1;
  for (uint32_t i = 0; i < MAX_FVF_DECL_SIZE && !IsEnd(declaration[i]); ++i) {
    if (declaration[i].Usage == usage && declaration[i].UsageIndex == usageIndex) return declaration[i].Offset;
  }
  return -1;
}

void AddDeclElement(D3DVERTEXELEMENT9* declaration, const D3DVERTEXELEMENT9& element) {
  uint32_t end = 0;
  for (; end < MAX_FVF_DECL_SIZE && !IsEnd(declaration[end]); ++end) {
    if (declaration[end].Usage == element.Usage && declaration[end].UsageIndex == element.UsageIndex) return;
  }
  // The marker needs a slot behind the new element.
  if (end + 1 >= MAX_FVF_DECL_SIZE) return;
  // Replaces the caller's offset: after a position and a normal of 12 bytes each it is 24.
  const uint32_t offset = D3DXGetDeclVertexSize(declaration, element.Stream);
  // The marker moves first, or the new element would overwrite it.
  declaration[end + 1] = declaration[end];
  declaration[end] = element;
  declaration[end].Offset = static_cast<uint16_t>(offset);
}
