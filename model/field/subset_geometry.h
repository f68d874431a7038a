#pragma once
// Vertex work of the field material set-up on a container's mesh: the box of a subset's
// vertices, and the tangent frames turned the way the field material effect reads them.
#include <cstdint>
#include <vector>

#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/mesh/d3dx_mesh.h"

struct D3DMesh;

// The box of the listed vertices of the container's mesh; an empty list leaves (largest float,
// its negative). The lock's failure is returned; E_FAIL for a listed vertex past the end.
HRESULT ComputeSubsetBounds(D3DMesh* container, const std::vector<uint16_t>& vertices, D3DXVECTOR3* boxMin,
                            D3DXVECTOR3* boxMax);

// Per vertex: B = -(N x T); T turned about N by atan2(-N.z, N.x); then TANGENT := B and
// BINORMAL := the turned T. E_FAIL without NORMAL, TANGENT and BINORMAL 0.
HRESULT RotateTangentFrames(ID3DXMesh* mesh);
