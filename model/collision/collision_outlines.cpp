/*
 * Links the border edges of a collision mesh into walks around its outlines, so that a vertex on
 * an outline knows the walls that enter and leave it and which way they turn. CreatePointInfo
 * hands each unmarked border edge to TraceOutline, which asks FindAdjacentBorderEdge for the next
 * edge until it meets a marked one or finds none. The edge marks live in the mesh and also serve
 * the floods, so they are reset first. Adjacency and face infos must be filled in beforehand.
 */
#include <cmath>

#include "model/collision/collision_load.h"
#include "model/collision/collision_log.h"

namespace {

constexpr const char* kPointOperation = "CreatePointInfo";
constexpr float kFullTurnSingle = 6.2831854820251465f;

float EdgeNormalAngle(const D3DXVECTOR3& normal) {
  // atan2 gives -pi..pi and negative angles gain a full turn: the normal (0, 0, -1) gives -1.5708
  // and ends as 4.7124. The fmod brings a sum that rounds up to a full turn back to 0.
  float angle = std::atan2(normal.z, normal.x);
  while (angle < 0.0f) angle += kFullTurnSingle;
  return std::fmod(angle, kFullTurnSingle);
}

D3DXVECTOR3 FlatDirection(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
  D3DXVECTOR3 direction(to.x - from.x, 0.0f, to.z - from.z);
  return *D3DXVec3Normalize(&direction, &direction);
}

uint16_t CornerIndex(const CollisionMesh& c, uint32_t face, uint32_t corner) { return c.indices[face * 3 + corner % 3]; }

// The outgoing border edge `edge` of `face` leaves `point` towards `next`.
void SetOutgoing(CollisionMesh* c, SPointInfo& point, uint32_t face, uint32_t edge, uint16_t from, uint16_t next) {
  point.face = static_cast<int32_t>(face);
  point.edge = static_cast<int32_t>(edge);
  point.normalOut = c->faceInfos[face].edgeNormal[edge];
  point.angleOut = EdgeNormalAngle(point.normalOut);
  point.outDir = FlatDirection(c->positions[from], c->positions[next]);
  point.next = next;
}

// `point` is entered by the outgoing edge of `previous`.
void SetIncoming(SPointInfo& point, const SPointInfo& previousPoint, uint16_t previous) {
  point.normalIn = previousPoint.normalOut;
  point.angleIn = previousPoint.angleOut;
  point.backDir = -previousPoint.outDir;
  point.previous = previous;
  // Needs this point's normalOut, so SetOutgoing has to run first. The sign tells the corner's
  // kind: positive when the entering wall lies on the floor side of the leaving one (an inner
  // corner), negative when the corner juts into the floor as a post.
  point.cornerValue = D3DXVec3Dot(&point.normalOut, &point.backDir);
  // Zero means the two walls lie on one line. Equal normals are a straight join and stay 0;
  // opposed normals mean the outline doubles back, and the negative value makes that tip a post.
  if (point.cornerValue == 0.0f) {
    const float turn = D3DXVec3Dot(&point.normalOut, &point.normalIn);
    if (turn < 0.0f) point.cornerValue = turn;
  }
}

void TraceOutline(CollisionMesh* c, uint32_t startFace, uint32_t startEdge) {
  const uint16_t start = CornerIndex(*c, startFace, startEdge);
  uint16_t a = start;
  uint16_t b = CornerIndex(*c, startFace, startEdge + 1);
  SPointInfo& first = c->pointInfos[a];
  SetOutgoing(c, first, startFace, startEdge, a, b);
  first.previous = kNoOutlineVertex;
  SBorderEdge current{static_cast<int32_t>(startFace), static_cast<int32_t>(startEdge)};
  // Every step marks an edge, so the walk ends within the mesh's edges.
  for (;;) {
    const SBorderEdge found = FindAdjacentBorderEdge(*c, current.face, current.edge, b);
    if (found.face < 0) {
      LogCollision(kPointOperation, "warning: The outline has run out.");
      break;
    }
    const auto face = static_cast<uint32_t>(found.face), edge = static_cast<uint32_t>(found.edge);
    // The start edge was marked by CreatePointInfo, so a closed outline ends here with `b` back at
    // `start`.
    if (c->TestAndMarkEdge(face, edge)) {
      if (b != start) LogCollision(kPointOperation, "warning: The outline is not going around.");
      break;
    }
    const uint16_t nearEnd = CornerIndex(*c, face, edge);
    // The next edge may be stored in either direction, so its far end is whichever corner is not
    // `b`.
    const uint16_t farEnd = nearEnd == b ? CornerIndex(*c, face, edge + 1) : nearEnd;
    SPointInfo& point = c->pointInfos[b];
    SetOutgoing(c, point, face, edge, b, farEnd);
    SetIncoming(point, c->pointInfos[a], a);
    a = b;
    b = farEnd;
    current = found;
  }
  // The start gets its incoming side last, since the vertex before it is known only when the walk
  // has ended.
  SPointInfo& closed = c->pointInfos[start];
  SetIncoming(closed, c->pointInfos[a], a);
}

}  // namespace

SBorderEdge FindAdjacentBorderEdge(const CollisionMesh& c, int32_t face, int32_t skipEdge, uint16_t vertex) {
  const uint32_t faces = c.FaceCount();
  if (!c.IsFace(face) || c.adjacency.size() != size_t{faces} * 3) return {};
  const int32_t start = face;
  // Turning about one vertex passes each face at most once.
  for (uint32_t steps = 0; steps <= faces; ++steps) {
    const auto f = static_cast<uint32_t>(face);
    int32_t edge = -1;
    // Two edges of a triangle touch the vertex; leaving out the one just crossed gives the other.
    // A border edge there is the answer, otherwise the turn goes on in the face behind it.
    for (int32_t e = 0; e < 3 && edge < 0; ++e)
      if (e != skipEdge && (CornerIndex(c, f, e) == vertex || CornerIndex(c, f, e + 1) == vertex)) edge = e;
    if (edge < 0) return {};
    const uint32_t neighbour = c.adjacency[f * 3 + edge];
    if (neighbour >= faces) return {face, edge};
    int32_t back = -1;
    for (int32_t e = 0; e < 3 && back < 0; ++e)
      if (c.adjacency[neighbour * 3 + e] == f) back = e;
    if (back < 0) return {};
    face = static_cast<int32_t>(neighbour);
    skipEdge = back;
    // A full turn without a border means that the vertex lies inside the mesh.
    if (face == start) return {};
  }
  return {};
}

bool CreatePointInfo(CollisionMesh* c) {
  const uint32_t faces = c->FaceCount();
  if (c->positions.empty() || c->indices.empty() || c->adjacency.size() != size_t{faces} * 3 ||
      c->faceInfos.size() != faces || c->visited.size() != faces) {
    LogCollision(kPointOperation, "error.");
    return false;
  }
  c->pointInfos.assign(c->positions.size(), SPointInfo{});
  c->ResetSearch();
  for (uint32_t f = 0; f < faces; ++f)
    for (uint32_t i = 0; i < 3; ++i)
      if (c->IsBorderEdge(f, i) && !c->TestAndMarkEdge(f, i)) TraceOutline(c, f, i);
  return true;
}
