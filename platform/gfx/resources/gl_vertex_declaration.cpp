/*
 * Copies out the stored vertex elements, end marker included; a call with null `elements` gets
 * just the count, to size the array.
 */
#include "platform/gfx/resources/gl_vertex_declaration.h"

#include <algorithm>

namespace platform::gfx {

HRESULT GlVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count) {
  if (!count) return D3DERR_INVALIDCALL;
  *count = static_cast<uint32_t>(elements_.size());
  if (elements) std::copy(elements_.begin(), elements_.end(), elements);
  return D3D_OK;
}

}  // namespace platform::gfx
