#pragma once
// What a subset's faces use of its mesh: the distinct vertex indices of the faces of its
// attribute ranges, ascending, and the centre of the box around those vertices' positions.
#include <cstdint>
#include <vector>

#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/mesh/d3dx_mesh.h"

// Faces beyond the mesh and indices beyond its vertices are left out; empty when the index
// buffer cannot be read.
std::vector<uint16_t> ReadSubsetVertices(ID3DXMesh* mesh, const std::vector<D3DXATTRIBUTERANGE>& table,
                                         uint32_t attribute);

// The centre of the box of the listed vertices' positions (each vertex begins with its
// position); the origin when the vertex buffer cannot be read.
D3DXVECTOR3 SubsetCentre(ID3DXMesh* mesh, const std::vector<uint16_t>& vertices);
