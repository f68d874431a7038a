/*
 * Searches outward from a face for the floor, wall or post that a move meets, crossing from
 * neighbour to neighbour and dropping faces too far from the move's target. FaceFlood does the
 * walking, and each search passes it a test that keeps the nearest candidate in the mesh's
 * bestDistance. Marks, stack and best distance all belong to the mesh, so a test must not start
 * another flood on the same mesh. PrepareWalkerMove has to run before a search, as it sets the
 * target and the reach.
 */
#include <cfloat>

#include "model/collision/walker_searches.h"
#include "model/geometry_helpers.h"

namespace {

bool OutOfReach(const CollisionMesh& mesh, const SWalkerWork& work, uint32_t face) {
  const D3DXVECTOR3& centre = mesh.faceBoxCentres[face];
  const float dx = centre.x - work.move.target.x, dz = centre.z - work.move.target.z;
  // Compares two circles in the XZ plane, squared to avoid a root. With a face radius of 2 and a
  // reach of 3 the limit is 5, so a centre 3 and 4 units off (9 + 16 = 25) is still in reach.
  const float limit = mesh.faceRadii[face] + work.move.reach;
  return dx * dx + dz * dz > limit * limit;
}

// A depth-first walk over neighbouring faces in edge order, on the mesh's own stack so that no
// flood allocates or recurses. Each entry is a face and the edge to look at next.
class FaceFlood {
 public:
  // The reset starts each search with fresh marks and a fresh best distance, so one FaceFlood
  // serves one search.
  FaceFlood(CollisionMesh& mesh, const SWalkerWork& work) : mesh_(mesh), work_(work) { mesh.ResetSearch(); }

  // Visits every face once: `test` on entering it, before its neighbours.
  template <class Test>
  void ByFace(int32_t start, Test test) {
    if (!mesh_.IsFace(start) || !Enter(static_cast<uint32_t>(start), true)) return;
    test(static_cast<uint32_t>(start));
    while (depth_ > 0) {
      uint32_t face, edge;
      if (!Advance(face, edge)) continue;
      const uint32_t neighbour = mesh_.adjacency[face * 3 + edge];
      if (neighbour < mesh_.FaceCount() && Enter(neighbour, true)) test(neighbour);
    }
  }

  // Visits every edge once: `test` for each (or only for border edges), then on into the
  // neighbour across it before the face's next edge.
  template <class Test>
  void ByEdge(int32_t start, Test test, bool testBorderOnly) {
    if (!mesh_.IsFace(start) || !Enter(static_cast<uint32_t>(start), false)) return;
    while (depth_ > 0) {
      uint32_t face, edge;
      // Faces are not marked here, so one may be entered again through another edge. The edge
      // marks end the walk, because a marked edge is skipped without entering its neighbour.
      if (!Advance(face, edge) || mesh_.TestAndMarkEdge(face, edge)) continue;
      const uint32_t neighbour = mesh_.adjacency[face * 3 + edge];
      const bool border = neighbour >= mesh_.FaceCount();
      if (!testBorderOnly || border) test(face, edge);
      if (!border) Enter(neighbour, false);
    }
  }

 private:
  bool Enter(uint32_t face, bool markFace) {
    if (markFace && mesh_.TestAndMarkFace(face)) return false;
    // The start face is checked too: when it is out of reach the flood tests nothing.
    if (OutOfReach(mesh_, work_, face)) return false;
    // Entries never outnumber the faces (by face) or the edges (by edge) plus the start.
    if (depth_ >= mesh_.floodStack.size()) return false;
    // Face and next edge share one number: face 5 is pushed as 20, moves on to 21 and 22, and is
    // dropped at 23, where the edge reads 3.
    mesh_.floodStack[depth_++] = face * 4;
    return true;
  }
  // The top entry's next edge, or false when it has none left (and is dropped).
  bool Advance(uint32_t& face, uint32_t& edge) {
    uint32_t& entry = mesh_.floodStack[depth_ - 1];
    face = entry / 4;
    edge = entry % 4;
    if (edge == 3) {
      --depth_;
      return false;
    }
    // Moved on before the neighbour is pushed, so the face resumes at its next edge once the
    // neighbour is done.
    ++entry;
    return true;
  }

  CollisionMesh& mesh_;
  const SWalkerWork& work_;
  size_t depth_ = 0;
};

bool InUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

}  // namespace

int32_t FloodFloorNear(CollisionMesh& mesh, const SWalkerWork& work, int32_t face) {
  const D3DXVECTOR3& target = work.move.target;
  int32_t result = -1;
  FaceFlood(mesh, work).ByFace(face, [&](uint32_t f) {
    D3DXVECTOR3 hit;
    // The target must lie inside the triangle seen from above. Among stacked floors the smallest
    // height gap wins: for a target at height 1, a floor at 0 (gap squared 1) beats one at 3 (gap
    // squared 4).
    if (!IsFloorFace(mesh, f) || !PointInTriangleXZ(&target, &mesh.Corner(f, 0), &mesh.Corner(f, 1), &mesh.Corner(f, 2)) ||
        !VerticalHit(mesh, f, target, &hit))
      return;
    const float distance = SquaredDistance(hit, target);
    if (distance < mesh.bestDistance) {
      mesh.bestDistance = distance;
      result = static_cast<int32_t>(f);
    }
  });
  return result;
}

SFaceHit FloodFloorPoint(CollisionMesh& mesh, const SWalkerWork& work, int32_t face) {
  const D3DXVECTOR3& target = work.move.target;
  SFaceHit result;
  FaceFlood(mesh, work).ByFace(face, [&](uint32_t f) {
    D3DXVECTOR3 hit;
    // Without the triangle test of FloodFloorNear, a face's plane counts beyond its edges, so the
    // point found may lie outside the face. That lets callers use this search when no triangle
    // holds the target.
    if (!IsFloorFace(mesh, f) || !VerticalHit(mesh, f, target, &hit)) return;
    const float distance = SquaredDistance(hit, target);
    if (distance < mesh.bestDistance) {
      mesh.bestDistance = distance;
      result = {static_cast<int32_t>(f), hit, distance};
    }
  });
  return result;
}

SFaceHit FindFloorFrom(CollisionMesh& mesh, const SWalkerWork& work) {
  return FloodFloorPoint(mesh, work, work.walker.face);
}

SEdgeHit FloodWallHit(CollisionMesh& mesh, const SWalkerWork& work, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                      const D3DXVECTOR3& directionXZ, int32_t face) {
  const float radius = work.walker.radius;
  const D3DXVECTOR3 flatFrom = Flat(from), flatTo = Flat(to);
  SEdgeHit result;
  FaceFlood(mesh, work).ByEdge(
      face,
      [&](uint32_t f, uint32_t e) {
        const SFaceInfo& info = mesh.faceInfos[f];
        // Only walls that face the move can stop it; one that it runs along or away from is passed
        // over, and so is each wall when the direction is zero.
        if (!(D3DXVec3Dot(&directionXZ, &info.edgeNormal[e]) < 0.0f)) return;
        D3DXVECTOR3 wallStart, wallEnd;
        OffsetWall(mesh, f, e, radius, &wallStart, &wallEnd);
        wallStart = Flat(wallStart);
        wallEnd = Flat(wallEnd);
        D3DXVECTOR3 onMove, onWall;
        float s = 0.0f, t = 0.0f;
        ClosestPointsOfLines(&onMove, &onWall, &s, &t, &flatFrom, &flatTo, &wallStart, &wallEnd);
        if (!InUnitRange(s) || !InUnitRange(t)) return;
        const D3DXVECTOR3& c0 = mesh.Corner(f, e);
        const D3DXVECTOR3& c1 = mesh.Corner(f, e + 1);
        // The crossing is found on flattened lines, so the height difference between the move at
        // `s` and the wall at `t` is added back. This keeps walls of another storey from stopping
        // the walker.
        const float gap = (from.y + s * (to.y - from.y)) - (c0.y + t * (c1.y - c0.y));
        const float distance = SquaredDistance(onMove, onWall) + gap * gap;
        // Steeper faces allow a larger gap: radius 2 with a normal.y of 0.8 gives 2.5.
        const float limit = radius / info.normal.y;
        if (distance <= limit * limit && distance < mesh.bestDistance) {
          mesh.bestDistance = distance;
          result = {static_cast<int32_t>(f), static_cast<int32_t>(e)};
        }
      },
      true);
  return result;
}

SEdgeHit FloodCornerHit(CollisionMesh& mesh, const SWalkerWork& work, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                        int32_t face) {
  const D3DXVECTOR3 path = to - from;
  const float flatLength = path.x * path.x + path.z * path.z;
  SEdgeHit result;
  FaceFlood(mesh, work).ByEdge(
      face,
      [&](uint32_t f, uint32_t e) {
        const uint16_t vertex = mesh.indices[f * 3 + e];
        if (!(mesh.pointInfos[vertex].cornerValue < 0.0f)) return;
        const D3DXVECTOR3& post = mesh.positions[vertex];
        // The post is projected onto the flat path: from (0, 0) to (10, 0) a post at (4, 3) gives
        // t = 0.4 and a distance of 3. A purely vertical or zero move uses its start.
        float t = flatLength > 0.0f ? ((post.x - from.x) * path.x + (post.z - from.z) * path.z) / flatLength : 0.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        D3DXVECTOR3 nearest = from + path * t;
        const float dx = nearest.x - post.x, dz = nearest.z - post.z;
        // A post exactly one radius away does not count as hit, so a walker resting against it can
        // move on.
        if (!(dx * dx + dz * dz < work.move.squaredRadius)) return;
        nearest.y = from.y + t * (to.y - from.y);
        const float distance = SquaredDistance(nearest, post);
        if (distance < mesh.bestDistance) {
          mesh.bestDistance = distance;
          result = {static_cast<int32_t>(f), static_cast<int32_t>(e)};
        }
      },
      false);
  return result;
}
