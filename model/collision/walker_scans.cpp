/*
 * Prepares the working copy of a walker and its move, and finds places on the mesh by scanning all
 * faces instead of flooding from one. CopyWalker comes first and PrepareWalkerMove after it, once
 * the position is set. ResolvePosition weighs the floor above or below the walker against the
 * nearest offset wall, then pushes the chosen point clear of walls and posts. The scans only read
 * the mesh, so they leave the floods' marks and best distance untouched.
 */
#include <cfloat>
#include <cmath>
#include <numbers>

#include "model/collision/walker_searches.h"
#include "model/geometry_helpers.h"

namespace {

// The largest squared gap at which a walker of this radius touches a wall of a face: walls of
// steeper faces reach farther.
float TouchLimit(float radius, float normalY) {
  // Radius 1 and a normalY of 0.8 give 1.25, squared 1.5625.
  const float limit = radius / normalY;
  return limit * limit;
}

// The point of the segment a..b nearest to p (parameter clamped to 0..1).
D3DXVECTOR3 NearestOnSegment(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 ab = b - a;
  const D3DXVECTOR3 ap = p - a;
  const float length = D3DXVec3Dot(&ab, &ab);
  // A segment of no length yields its start point and avoids a division by zero.
  float t = length > 0.0f ? D3DXVec3Dot(&ap, &ab) / length : 0.0f;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return a + ab * t;
}

// Moves `point` off the offset walls of the face's border edges and off the first post within
// the radius.
void PushOffWallsAndPosts(const CollisionMesh& mesh, const SWalkerWork& work, uint32_t face, D3DXVECTOR3& point) {
  const float radius = work.walker.radius;
  const SFaceInfo& info = mesh.faceInfos[face];
  for (uint32_t e = 0; e < 3; ++e) {
    if (!mesh.IsBorderEdge(face, e)) continue;
    D3DXVECTOR3 wallStart, wallEnd;
    OffsetWall(mesh, face, e, radius, &wallStart, &wallEnd);
    // The probe runs from one radius further in back to the point, and crosses the offset wall
    // only if the point is too close. With the wall at z = 0 and radius 1, a point at 0.3 is
    // probed from 1.3 and moves to 1; one at 1.2 is probed from 2.2, misses and stays.
    const D3DXVECTOR3 probeStart = Flat(point + info.edgeNormal[e] * radius), probeEnd = Flat(point);
    wallStart = Flat(wallStart);
    wallEnd = Flat(wallEnd);
    D3DXVECTOR3 onProbe, onWall;
    float s = 0.0f, t = 0.0f;
    ClosestPointsOfLines(&onProbe, &onWall, &s, &t, &probeStart, &probeEnd, &wallStart, &wallEnd);
    if (s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f &&
        SquaredDistance(onProbe, onWall) <= TouchLimit(radius, info.normal.y)) {
      // Height is kept, and the next edge starts from the corrected point.
      point.x = onProbe.x;
      point.z = onProbe.z;
    }
  }
  const float squaredRadius = radius * radius;
  for (size_t v = 0; v < mesh.positions.size(); ++v) {
    const D3DXVECTOR3& vertex = mesh.positions[v];
    // All vertices are checked, not just those of the face, as a post of a neighbouring face can
    // be within the radius too. The distance includes height.
    if (!(mesh.pointInfos[v].cornerValue < 0.0f) || !(SquaredDistance(point, vertex) < squaredRadius)) continue;
    D3DXVECTOR3 away = point - vertex;
    D3DXVec3Normalize(&away, &away);
    point = vertex + away * radius;
    break;
  }
}

}  // namespace

void CopyWalker(SWalkerWork& work, const SWalker& walker) {
  work.walker = walker;
  // The airborne bit is not among these and survives the copy.
  work.walker.flags &= ~kWalkerQueryBits;
  // The move is zeroed, so it has no target or reach until PrepareWalkerMove fills it in.
  work.move = SWalkerMove{};
}

void PrepareWalkerMove(SWalkerWork& work, const D3DXVECTOR3& target) {
  SWalkerMove& move = work.move;
  const float radius = work.walker.radius;
  move.squaredRadius = radius * radius;
  move.halfHeight = work.walker.height * 0.5f;
  move.target = target;
  move.move = target - work.walker.position;
  D3DXVec3Normalize(&move.direction, &move.move);
  move.squaredLength = D3DXVec3Dot(&move.move, &move.move);
  move.length = std::sqrt(move.squaredLength);
  // Measured in the plane around the target, this covers the way back to the start plus the radius
  // and a margin of 1: a flat move of 3 by 4 with radius 0.5 reaches 6.5. It depends on the
  // current position, so a changed position or target needs a new call.
  move.reach = std::sqrt(move.move.x * move.move.x + move.move.z * move.move.z) + radius + 1.0f;
}

bool IsFloorFace(const CollisionMesh& mesh, uint32_t face) {
  return mesh.faceInfos[face].normal.y > kWalkableSlopeLimit;
}

bool VerticalHit(const CollisionMesh& mesh, uint32_t face, const D3DXVECTOR3& point, D3DXVECTOR3* hit) {
  const D3DXVECTOR3 above(point.x, point.y + 1.0f, point.z);
  // The two points define an endless line, so the hit may be above or below the point.
  return D3DXPlaneIntersectLine(hit, &mesh.facePlanes[face], &point, &above) != nullptr;
}

void OffsetWall(const CollisionMesh& mesh, uint32_t face, uint32_t edge, float radius, D3DXVECTOR3* start,
                D3DXVECTOR3* end) {
  // Both ends move by the same offset and are not trimmed at corners, so the offset walls of
  // neighbouring edges need not meet at their ends.
  const D3DXVECTOR3 offset = mesh.faceInfos[face].edgeNormal[edge] * radius;
  *start = mesh.Corner(face, edge) + offset;
  *end = mesh.Corner(face, edge + 1) + offset;
}

SFaceHit FindFloorVertical(const CollisionMesh& mesh, const SWalkerWork& work) {
  const D3DXVECTOR3& position = work.walker.position;
  SFaceHit best;
  // A fresh SFaceHit has distance 0, which no candidate could beat.
  best.squaredDistance = FLT_MAX;
  for (uint32_t f = 0; f < mesh.FaceCount(); ++f) {
    D3DXVECTOR3 hit;
    if (!IsFloorFace(mesh, f) ||
        !PointInTriangleXZ(&position, &mesh.Corner(f, 0), &mesh.Corner(f, 1), &mesh.Corner(f, 2)) ||
        !VerticalHit(mesh, f, position, &hit))
      continue;
    const float distance = SquaredDistance(hit, position);
    if (distance < best.squaredDistance) best = {static_cast<int32_t>(f), hit, distance};
  }
  return best;
}

int32_t FindFloorUnder(const CollisionMesh& mesh, const SWalkerWork& work) { return FindFloorVertical(mesh, work).face; }

SFaceHit FindNearestBorder(const CollisionMesh& mesh, const SWalkerWork& work) {
  const D3DXVECTOR3& position = work.walker.position;
  SFaceHit best;
  best.squaredDistance = FLT_MAX;
  for (uint32_t f = 0; f < mesh.FaceCount(); ++f)
    for (uint32_t e = 0; e < 3; ++e) {
      if (!mesh.IsBorderEdge(f, e)) continue;
      D3DXVECTOR3 wallStart, wallEnd;
      OffsetWall(mesh, f, e, work.walker.radius, &wallStart, &wallEnd);
      // Measured to the wall already moved inward, so the result is a place where the walker can
      // stand, not a point on the edge itself.
      const D3DXVECTOR3 nearest = NearestOnSegment(position, wallStart, wallEnd);
      const float distance = SquaredDistance(nearest, position);
      if (distance < best.squaredDistance) best = {static_cast<int32_t>(f), nearest, distance};
    }
  return best;
}

SFaceHit ResolvePosition(const CollisionMesh& mesh, const SWalkerWork& work) {
  const SFaceHit vertical = FindFloorVertical(mesh, work);
  const SFaceHit border = FindNearestBorder(mesh, work);
  if (vertical.face < 0 && border.face < 0) return {};
  SFaceHit result = border;
  // The floor wins only if it is strictly nearer. A walker 3 above the floor (9) and 2 from an
  // offset wall (4) is taken to the wall.
  if (vertical.face >= 0 && (border.face < 0 || border.squaredDistance > vertical.squaredDistance)) {
    result.face = vertical.face;
    // The walker's own position is kept, height included; bringing it down to the floor is left to
    // the caller.
    result.point = work.walker.position;
  }
  PushOffWallsAndPosts(mesh, work, static_cast<uint32_t>(result.face), result.point);
  return result;
}

double AngleDistance(double a, double b) {
  constexpr double kFullTurnDouble = 2.0 * std::numbers::pi;
  a = std::fmod(a, kFullTurnDouble);
  b = std::fmod(b, kFullTurnDouble);
  if (a < 0.0) a += kFullTurnDouble;
  if (b < 0.0) b += kFullTurnDouble;
  // Puts b at or after a, so the difference is 0 to a full turn, and the last step takes the
  // shorter way. For 6.2 and 0.1, b becomes 6.383 and the distance 0.183.
  if (a > b) b += kFullTurnDouble;
  const double d = b - a;
  return d > std::numbers::pi ? kFullTurnDouble - d : d;
}
