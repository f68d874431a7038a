#pragma once
// A checked mesh description made into what a mesh container is given: the mesh (one vertex per
// position, split where a position meets different normals), its materials, its adjacency and
// its skin information.
#include <vector>

#include "platform/gfx/mesh/d3dx_frame.h"
#include "platform/gfx/mesh_load/x_mesh_data.h"

namespace gfx_mesh_load {

struct BuiltMesh {
  ComPtr<ID3DXMesh> mesh;
  // Texture names point into the XMeshData the mesh was built from.
  std::vector<D3DXMATERIAL> materials;
  std::vector<uint32_t> adjacency;  // three entries per face
  ComPtr<ID3DXSkinInfo> skinInfo;   // null without SkinWeights
};

// Failures of the mesh creation come back unchanged.
HRESULT BuildXMesh(XMeshData& data, uint32_t options, IDirect3DDevice9Ex* device, BuiltMesh& built);

}  // namespace gfx_mesh_load
