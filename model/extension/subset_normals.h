#pragma once
// Points the normals of some vertices of a mesh one way (the "@normal_light" materials face
// the light). E_FAIL when the mesh's layout has no NORMAL 0 with room for three floats, E_INVALIDARG
// (nothing written) when an index is not below the vertex count; else the lock's result.
#include <cstdint>
#include <span>

#include "platform/gfx/mesh/d3dx_mesh.h"

HRESULT OverwriteSubsetNormals(ID3DXMesh* mesh, std::span<const uint32_t> vertices, const D3DXVECTOR3& normal);
