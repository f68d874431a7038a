#pragma once
// Walkers: vertical cylinders that stand on the floor of a collision mesh, slide along the walls
// kept one radius inside the floor's outline and around corner posts, and fall while airborne.
#include <cstdint>

#include "model/collision/collision_mesh.h"

inline constexpr uint32_t kWalkerAirborne = 0x1;
// Bits every query clears in its working copy.
inline constexpr uint32_t kWalkerQueryBits = 0x6;

struct SWalker {
  D3DXVECTOR3 position;
  D3DXVECTOR3 ground;  // the last ground point
  float radius;
  float height;
  int32_t face;  // -1 for none
  int32_t carried[3];
  int32_t wallFace;  // the wall the last move hit, -1 for none
  int32_t wallEdge;
  uint32_t flags;
};

// Snaps `position` onto the floor; -1 (the walker unchanged) when the mesh has no place for it.
int32_t PlaceWalker(CollisionMesh* mesh, SWalker* walker, const D3DXVECTOR3& position);
// One move by `delta`; the face the walker ends on, or -1.
int32_t MoveWalker(CollisionMesh* mesh, SWalker* walker, const D3DXVECTOR3& delta);
// `delta` as full steps of 0.9 radius and the rest, which is moved even when it is 0.
struct SWalkerSteps {
  D3DXVECTOR3 step{0.0f, 0.0f, 0.0f};
  uint64_t fullSteps = 0;
  D3DXVECTOR3 rest{0.0f, 0.0f, 0.0f};
};
SWalkerSteps PlanWalkerSteps(float radius, const D3DXVECTOR3& delta);
// The moves of PlanWalkerSteps, one after another; a null mesh means the current one.
int32_t MoveWalkerStepped(CollisionMesh* mesh, SWalker* walker, const D3DXVECTOR3& delta);
