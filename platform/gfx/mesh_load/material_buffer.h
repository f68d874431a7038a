#pragma once
// A buffer of D3DXMATERIAL records followed by their texture names, each record's name pointer
// pointing into the same buffer.
#include <vector>

#include "platform/gfx/effect/d3dx_effect.h"
#include "platform/gfx/mesh_load/frame_mesh_collector.h"

namespace gfx_mesh_load {

HRESULT CreateMaterialBuffer(const std::vector<CollectedMaterial>& materials, ID3DXBuffer** buffer);

}  // namespace gfx_mesh_load
