#pragma once
// Elements of a mesh's vertex declaration, shared with the collision, effect and field code.
#include <cstdint>

#include "platform/gfx/mesh/d3dx_mesh.h"

// The byte offset of the element of that usage and usage index, -1 when there is none or the
// declaration cannot be read.
int32_t FindDeclElement(ID3DXMesh* mesh, uint8_t usage, uint8_t usageIndex);
// Unless an element of the same usage and usage index is there: writes `element` at the end
// marker, at the offset of the vertex size so far, and moves the end marker behind it. The
// declaration holds MAX_FVF_DECL_SIZE elements; a full one is left as it is.
void AddDeclElement(D3DVERTEXELEMENT9* declaration, const D3DVERTEXELEMENT9& element);
