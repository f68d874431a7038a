#pragma once
// Loading a walk collision mesh from an X file and deriving its face and outline data.
#include <cstdint>

#include "model/collision/collision_mesh.h"

// `out` (may be null) receives the new mesh, which becomes the current one, or null.
HRESULT Collision_Load(CollisionMesh** out, const char* name);
// (Re)builds the collision data of `collision` from `mesh`. On failure the collision mesh is
// left empty.
HRESULT SetCollisionFromMesh(CollisionMesh* collision, ID3DXMesh* mesh, const D3DXMATERIAL* materials,
                             uint32_t materialCount);

// The two derivation passes; false (with an "error." line) when the arrays they need are
// missing or do not fit one another.
bool CreateFaceInfo(CollisionMesh* collision);
bool CreatePointInfo(CollisionMesh* collision);

struct SBorderEdge {
  int32_t face = -1;
  int32_t edge = -1;
};

// The border edge that continues the outline through `vertex`, reached by turning about the
// vertex from `face` without crossing `skipEdge`; face -1 when there is none.
SBorderEdge FindAdjacentBorderEdge(const CollisionMesh& collision, int32_t face, int32_t skipEdge, uint16_t vertex);
