#pragma once
// The searches the walker operations combine. Each works on a working copy of the walker and its
// move; the floods start from a face and cross only to neighbouring faces, leaving out faces too
// far from the target. Before every flood the visited marks and best distance are reset here.
#include <cstdint>

#include "model/collision/collision_mesh.h"
#include "model/collision/walker.h"

struct SWalkerMove {
  float squaredRadius;
  float halfHeight;
  D3DXVECTOR3 target;
  D3DXVECTOR3 move;
  D3DXVECTOR3 direction;
  float length;
  float squaredLength;
  float reach;
};

struct SWalkerWork {
  SWalker walker;
  SWalkerMove move;
};

struct SFaceHit {
  int32_t face = -1;
  D3DXVECTOR3 point{0.0f, 0.0f, 0.0f};
  float squaredDistance = 0.0f;
};

struct SEdgeHit {
  int32_t face = -1;
  int32_t edge = -1;
};

inline float SquaredDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return D3DXVec3Dot(&d, &d);
}

inline D3DXVECTOR3 Flat(const D3DXVECTOR3& v) { return D3DXVECTOR3(v.x, 0.0f, v.z); }

void CopyWalker(SWalkerWork& work, const SWalker& walker);
void PrepareWalkerMove(SWalkerWork& work, const D3DXVECTOR3& target);

bool IsFloorFace(const CollisionMesh& mesh, uint32_t face);
// Where the vertical line through `point` meets the face's plane; false when it runs parallel.
bool VerticalHit(const CollisionMesh& mesh, uint32_t face, const D3DXVECTOR3& point, D3DXVECTOR3* hit);
// The ends of the border edge moved one radius into the floor.
void OffsetWall(const CollisionMesh& mesh, uint32_t face, uint32_t edge, float radius, D3DXVECTOR3* start,
                D3DXVECTOR3* end);

// Scans of every face, from the walker's position: the floor face under (or over) it whose plane
// lies nearest along the vertical, with that point.
int32_t FindFloorUnder(const CollisionMesh& mesh, const SWalkerWork& work);
SFaceHit FindFloorVertical(const CollisionMesh& mesh, const SWalkerWork& work);
SFaceHit FindNearestBorder(const CollisionMesh& mesh, const SWalkerWork& work);
SFaceHit ResolvePosition(const CollisionMesh& mesh, const SWalkerWork& work);

// Floods towards the move's target.
int32_t FloodFloorNear(CollisionMesh& mesh, const SWalkerWork& work, int32_t face);
SFaceHit FloodFloorPoint(CollisionMesh& mesh, const SWalkerWork& work, int32_t face);
// FloodFloorPoint from the walker's face.
SFaceHit FindFloorFrom(CollisionMesh& mesh, const SWalkerWork& work);
SEdgeHit FloodWallHit(CollisionMesh& mesh, const SWalkerWork& work, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                      const D3DXVECTOR3& directionXZ, int32_t face);
SEdgeHit FloodCornerHit(CollisionMesh& mesh, const SWalkerWork& work, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                        int32_t face);

// The shorter way round between two angles, in 0..pi.
double AngleDistance(double a, double b);
