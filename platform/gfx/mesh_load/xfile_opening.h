#pragma once
// An X file in memory opened as its top-level objects, with the standard templates known.
#include <cstdint>

#include "platform/gfx/xfile/xfile.h"

namespace gfx_mesh_load {

HRESULT OpenXFileInMemory(const void* memory, uint32_t size, ID3DXFileEnumObject** top);

}  // namespace gfx_mesh_load
