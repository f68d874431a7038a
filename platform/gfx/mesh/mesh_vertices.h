#pragma once
// Reading and writing float vectors of mesh vertices by usage, wherever the declaration puts them.
#include <cstdint>
#include <cstring>

#include "platform/gfx/mesh/d3dx_mesh.h"

namespace gfx_mesh {

// One element of a layout: its byte offset and type, or offset -1 when the layout lacks it.
struct ElementSlot {
  int offset = -1;
  uint8_t type = D3DDECLTYPE_UNUSED;
  explicit operator bool() const { return offset >= 0; }
};

ElementSlot FindElement(const D3DVERTEXELEMENT9* declaration, uint8_t usage, uint8_t usageIndex);

// Float elements only (FLOAT1..FLOAT4); missing components read as 0.
inline D3DXVECTOR3 ReadVector3(const uint8_t* vertex, ElementSlot slot) {
  float values[4] = {0, 0, 0, 0};
  const int components = slot.type <= D3DDECLTYPE_FLOAT4 ? slot.type + 1 : 0;
  std::memcpy(values, vertex + slot.offset, sizeof(float) * (components < 3 ? components : 3));
  return D3DXVECTOR3(values[0], values[1], values[2]);
}

inline void WriteVector3(uint8_t* vertex, ElementSlot slot, const D3DXVECTOR3& value) {
  const int components = slot.type <= D3DDECLTYPE_FLOAT4 ? slot.type + 1 : 0;
  const float values[3] = {value.x, value.y, value.z};
  std::memcpy(vertex + slot.offset, values, sizeof(float) * (components < 3 ? components : 3));
}

// The mesh's indices, 16- or 32-bit, read as 32-bit; false when one reaches past the vertices.
bool ReadIndices(ID3DXMesh* mesh, std::vector<uint32_t>* indices);

}  // namespace gfx_mesh
