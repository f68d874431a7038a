/*
 * Moves a walker across the floor, stopping it at walls and posts, letting it fall while airborne
 * and settling it on a face. WalkerMove works on a copy: it finds a face if there is none, handles
 * falling, slides along a wall or else around a post, then looks for the floor at the target. Each
 * slide writes its position to the caller's walker and makes a new target, which the settling step
 * uses. PlaceWalker ends with a zero move, and MoveWalkerStepped breaks a long move into short
 * ones.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/collision/walker.h"
#include "model/collision/walker_searches.h"
#include "model/geometry_helpers.h"

namespace {

constexpr float kCornerNudge = 0.17f;
constexpr double kFullTurnDouble = 2.0 * std::numbers::pi;

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  return *D3DXVec3Normalize(&out, &v);
}

double InFullTurn(double angle) {
  // fmod keeps the sign of its input, so a negative rest is lifted by a turn: -pi/2 becomes 3pi/2.
  angle = std::fmod(angle, kFullTurnDouble);
  return angle < 0.0 ? angle + kFullTurnDouble : angle;
}

// Each channel as a byte, the way colours are stored.
uint8_t ChannelByte(float channel) {
  if (channel >= 1.0f) return 255;
  // Written as a negated comparison so that a NaN channel also becomes 0.
  if (!(channel > 0.0f)) return 0;
  return static_cast<uint8_t>(channel * 255.0f + 0.5f);
}

// Airborne walkers fall through faces of pure red.
bool IsFallThroughFace(const CollisionMesh& mesh, uint32_t face) {
  const auto material = static_cast<size_t>(mesh.faceMaterials[face]);
  // A face whose material index is outside the list counts as solid.
  if (material >= mesh.materials.size()) return false;
  const D3DCOLORVALUE& diffuse = mesh.materials[material].MatD3D.Diffuse;
  // Compared as rounded bytes, so a red of 0.999 (255) with a green of 0.001 (0) still matches.
  return ChannelByte(diffuse.r) == 255 && ChannelByte(diffuse.g) == 0 && ChannelByte(diffuse.b) == 0;
}

class WalkerMove {
 public:
  WalkerMove(CollisionMesh& mesh, SWalker* walker) : mesh_(mesh), walker_(walker) {}

  int32_t Run(const D3DXVECTOR3& delta) {
    CopyWalker(l_, *walker_);
    l_.walker.wallFace = -1;
    l_.walker.wallEdge = -1;
    if (!mesh_.IsFace(l_.walker.face)) {
      const int32_t under = FindFloorUnder(mesh_, l_);
      if (under < 0) return -1;
      l_.walker.face = under;
      // The move starts from the centre of the face found, not from the walker's old position.
      l_.walker.position = mesh_.faceCentres[static_cast<size_t>(under)];
    }
    PrepareWalkerMove(l_, l_.walker.position + delta);
    // Cleared in the copy only; the caller's walker still tells whether the move began in the air,
    // and Fall sets the flag again if it goes on.
    l_.walker.flags &= ~kWalkerAirborne;
    if (walker_->flags & kWalkerAirborne) {
      if (!Fall()) return Finish();
    }
    const D3DXVECTOR3 position = l_.walker.position, target = l_.move.target;
    const D3DXVECTOR3 direction = Normalized(target - position);
    const D3DXVECTOR3 directionXZ = Normalized(D3DXVECTOR3(direction.x, 0.0f, direction.z));
    // The wall test starts one radius behind the walker, so that a walker already standing on the
    // offset line still crosses it. With radius 1 and a move of 3, that line is met at s = 0.25.
    const D3DXVECTOR3 from = position - direction * l_.walker.radius;
    const SEdgeHit wall = FloodWallHit(mesh_, l_, from, target, directionXZ, l_.walker.face);
    if (wall.face >= 0) SlideAlongWall(wall, direction);
    else if (l_.walker.face >= 0) SlideAroundPost(position, target, direction);
    return SettleOnFloor();
  }

 private:
  // Lands or keeps falling; false when the walker is still in the air (or has nowhere to go).
  bool Fall() {
    SFaceHit ground = FindFloorVertical(mesh_, l_);
    // With no floor straight above or below, the nearest place on the mesh serves as ground.
    if (ground.face < 0) ground = ResolvePosition(mesh_, l_);
    if (ground.face < 0) {
      lost_ = true;
      return false;
    }
    l_.walker.face = ground.face;
    // The ground must lie between the start, with 0.1 to spare, and the target. Falling from 5 to
    // 4 lands on ground at 4.5 but passes on above ground at 3.
    const bool reaches = l_.walker.position.y + 0.1f > ground.point.y && ground.point.y >= l_.move.target.y;
    if (!reaches || IsFallThroughFace(mesh_, static_cast<uint32_t>(ground.face))) l_.walker.flags |= kWalkerAirborne;
    l_.walker.ground = ground.point;
    if (!(l_.walker.flags & kWalkerAirborne)) return true;
    // In the air the whole move is taken, without wall or post tests; `face` and `ground` name the
    // floor found for the walker.
    l_.walker.position = l_.move.target;
    return false;
  }

  int32_t Finish() {
    // Tells a walker without ground from one still falling, as Fall returns false for both. The
    // lost one is left unchanged.
    if (lost_) return -1;
    *walker_ = l_.walker;
    return l_.walker.face;
  }

  void SlideAlongWall(const SEdgeHit& wall, const D3DXVECTOR3& direction) {
    const float radius = l_.walker.radius;
    l_.walker.wallFace = wall.face;
    l_.walker.wallEdge = wall.edge;
    const auto face = static_cast<uint32_t>(wall.face), edge = static_cast<uint32_t>(wall.edge);
    D3DXVECTOR3 p0, p1;
    OffsetWall(mesh_, face, edge, radius, &p0, &p1);
    const D3DXVECTOR3 along = p1 - p0, toTarget = l_.move.target - p0;
    // The target projected onto the offset wall, 0 at p0 and 1 at p1. It is not clamped, so the
    // slide may run past either end.
    const float u = (toTarget.x * along.x + toTarget.z * along.z) / (along.x * along.x + along.z * along.z);
    D3DXVECTOR3 slid = p0 + along * u;
    l_.walker.position = slid;
    l_.walker.face = wall.face;
    *walker_ = l_.walker;

    for (uint32_t k = 0; k < 2; ++k) {
      const uint16_t vertex = mesh_.indices[face * 3 + (edge + k) % 3];
      const SPointInfo& corner = mesh_.pointInfos[vertex];
      const SBorderEdge next = FindAdjacentBorderEdge(mesh_, wall.face, wall.edge, vertex);
      // Only inner corners can block the slide; straight joins and posts let it run on.
      if (next.face < 0 || corner.cornerValue <= 0.001f) continue;
      const auto nextFace = static_cast<uint32_t>(next.face), nextEdge = static_cast<uint32_t>(next.edge);
      const uint16_t nextNear = mesh_.indices[nextFace * 3 + nextEdge];
      const uint16_t other = nextNear == vertex ? mesh_.indices[nextFace * 3 + (nextEdge + 1) % 3] : nextNear;
      // The neighbouring wall is moved inward like this one, so the two offset lines cross where a
      // walker touches both walls.
      const D3DXVECTOR3 offset = mesh_.faceInfos[nextFace].edgeNormal[nextEdge] * radius;
      const D3DXVECTOR3 q0 = Flat(mesh_.positions[vertex] + offset), q1 = Flat(mesh_.positions[other] + offset);
      const D3DXVECTOR3 flat0 = Flat(p0), flat1 = Flat(p1);
      D3DXVECTOR3 onWall, onNext;
      float s = 0.0f, t = 0.0f;
      ClosestPointsOfLines(&onWall, &onNext, &s, &t, &flat0, &flat1, &q0, &q1);
      // The start corner blocks only a slide ending before the crossing, the end corner only one
      // ending beyond it. With radius 1 on a wall 10 long and a square corner at its end, s is
      // 0.9: u = 1.2 is cut back, u = 0.8 is kept.
      if ((k == 0 && s <= u) || (k == 1 && s >= u)) continue;
      // The walker would pass the corner: it stops where the two offset walls meet.
      slid = D3DXVECTOR3((onWall.x + onNext.x) / 2, p0.y + s * (p1.y - p0.y), (onWall.z + onNext.z) / 2);
      // The walker is eased out of the corner along a wall its move does not oppose, the entering
      // wall first. If it opposes both, there is no nudge.
      if (D3DXVec3Dot(&direction, &corner.backDir) >= 0.0f)
        slid += corner.backDir * kCornerNudge;
      else if (D3DXVec3Dot(&direction, &corner.outDir) >= 0.0f)
        slid += corner.outDir * kCornerNudge;
      break;
    }
    // The move now ends at the slid point, so the searches here and in SettleOnFloor look around
    // it and not around the old target.
    PrepareWalkerMove(l_, slid);
    SnapTo(FloodFloorPoint(mesh_, l_, l_.walker.face));
  }

  void SlideAroundPost(const D3DXVECTOR3& position, const D3DXVECTOR3& target, const D3DXVECTOR3& direction) {
    const SEdgeHit hit = FloodCornerHit(mesh_, l_, position, target, l_.walker.face);
    if (hit.face < 0) return;
    const float radius = l_.walker.radius;
    const uint16_t vertex = mesh_.indices[static_cast<size_t>(hit.face) * 3 + static_cast<size_t>(hit.edge)];
    const D3DXVECTOR3& post = mesh_.positions[vertex];
    const SPointInfo& corner = mesh_.pointInfos[vertex];
    const D3DXVECTOR3 away = Normalized(target - post);
    double a = AngleXZ(&away);
    const double b1 = InFullTurn(corner.angleIn);
    double b2 = InFullTurn(corner.angleOut);
    // The arc from b1 to b2 crosses zero, so its end, and an angle below that end, gain a turn.
    // With b1 = 5.5, b2 = 0.5 and a = 0.2, b2 becomes 6.783 and a 6.483, which gives t = 0.766.
    if (b1 > b2) {
      if (b2 > a) a += kFullTurnDouble;
      b2 += kFullTurnDouble;
    }
    if (a < b1 || a > b2) {
      // Outside the arc, the angle is shifted to the side of the nearer end, so that t comes out
      // below 0 or above 1. With b1 = 0.5, b2 = 1.5 and a = 6.0 the nearer end is b1; a becomes
      // -0.283 and t -0.783.
      if (AngleDistance(a, b2) > AngleDistance(a, b1)) {
        if (std::fabs(b1 - a) > std::fabs(b2 - a)) a -= kFullTurnDouble;
      } else if (std::fabs(b2 - a) > std::fabs(b1 - a)) {
        a += kFullTurnDouble;
      }
    }
    const double theta = std::max(std::min(a, b2), b1);
    const double t = (a - b1) / (b2 - b1);
    const D3DXVECTOR3 round = post + D3DXVECTOR3(static_cast<float>(std::cos(theta)), 0.0f,
                                                  static_cast<float>(std::sin(theta))) * radius;
    l_.walker.position = round;
    l_.walker.face = hit.face;
    *walker_ = l_.walker;

    D3DXVECTOR3 newTarget = round;
    // Past either end of the arc the walker leaves the post along the wall on that side, provided
    // the move does not point against it. Otherwise it stops on the arc.
    if (t < 0.0 && D3DXVec3Dot(&direction, &corner.backDir) >= 0.0f)
      newTarget = AlongSide(round, target, post + corner.normalIn * radius, corner.backDir);
    else if (t > 1.0 && D3DXVec3Dot(&direction, &corner.outDir) >= 0.0f)
      newTarget = AlongSide(round, target, post + corner.normalOut * radius, corner.outDir);
    PrepareWalkerMove(l_, newTarget);
    SnapTo(FindFloorFrom(mesh_, l_));
  }

  // The rest of the move carried past the post along one of its walls, kept on that wall's
  // offset line.
  static D3DXVECTOR3 AlongSide(const D3DXVECTOR3& round, const D3DXVECTOR3& target, const D3DXVECTOR3& lineStart,
                               const D3DXVECTOR3& lineDirection) {
    const float dx = target.x - round.x, dz = target.z - round.z;
    // The whole remaining flat distance is carried over, not just its share along the wall: 3 by 4
    // units left give 5 along the line.
    const D3DXVECTOR3 carried = round + lineDirection * std::sqrt(dx * dx + dz * dz);
    const float along = (carried.x - lineStart.x) * lineDirection.x + (carried.z - lineStart.z) * lineDirection.z;
    return D3DXVECTOR3(lineStart.x + lineDirection.x * along, lineStart.y, lineStart.z + lineDirection.z * along);
  }

  void SnapTo(const SFaceHit& hit) {
    // A miss is stored as well, as SettleOnFloor takes a face of -1 to mean that the slide has no
    // floor.
    l_.walker.face = hit.face;
    if (hit.face < 0) return;
    l_.walker.position = hit.point;
    l_.walker.ground = hit.point;
  }

  int32_t SettleOnFloor() {
    // The slide has already written its position and face to the caller's walker, and that result
    // stands.
    if (l_.walker.face < 0) return walker_->face;
    SFaceHit floor;
    floor.face = FloodFloorNear(mesh_, l_, l_.walker.face);
    // The flood returns only a face, so its point is computed again. If no triangle holds the
    // target, the nearest plane among the reachable floor faces is used.
    if (floor.face < 0 || !VerticalHit(mesh_, static_cast<uint32_t>(floor.face), l_.move.target, &floor.point))
      floor = FloodFloorPoint(mesh_, l_, l_.walker.face);
    if (floor.face < 0) {
      // No floor under the end of the move: the walker stays where it is, on no face.
      walker_->face = -1;
      return -1;
    }
    l_.walker.face = floor.face;
    l_.walker.position = floor.point;
    l_.walker.ground = floor.point;
    *walker_ = l_.walker;
    return floor.face;
  }

  CollisionMesh& mesh_;
  SWalker* walker_;
  SWalkerWork l_{};
  bool lost_ = false;
};

}  // namespace

int32_t MoveWalker(CollisionMesh* mesh, SWalker* walker, const D3DXVECTOR3& delta) {
  if (!mesh || !walker) return -1;
  return WalkerMove(*mesh, walker).Run(delta);
}

int32_t PlaceWalker(CollisionMesh* mesh, SWalker* walker, const D3DXVECTOR3& position) {
  if (!mesh || !walker) return -1;
  SWalkerWork l{};
  CopyWalker(l, *walker);
  l.walker.position = position;
  const SFaceHit resolved = ResolvePosition(*mesh, l);
  if (resolved.face < 0) return -1;
  // The flood below needs this target and a reach that spans the way from the requested position.
  PrepareWalkerMove(l, resolved.point);
  const int32_t near = FloodFloorNear(*mesh, l, resolved.face);
  if (near >= 0) {
    l.walker.position = resolved.point;
    l.walker.face = near;
  } else {
    l.walker.position = mesh->faceCentres[static_cast<size_t>(resolved.face)];
    l.walker.face = resolved.face;
  }
  SWalker placed = l.walker;
  // Run on a copy, so a failed placement leaves the caller's walker alone. An airborne flag
  // carries over and sends this move through Fall.
  if (MoveWalker(mesh, &placed, D3DXVECTOR3(0.0f, 0.0f, 0.0f)) < 0) return -1;
  *walker = placed;
  return walker->face;
}

SWalkerSteps PlanWalkerSteps(float radius, const D3DXVECTOR3& delta) {
  SWalkerSteps plan;
  plan.rest = delta;
  const float step = 0.9f * radius;
  const float length = D3DXVec3Length(&delta);
  // A walker without a usable radius cannot be stepped: it moves at once.
  if (step >= length || !(step > 0.0f) || !std::isfinite(length)) return plan;
  // Taking the rest off first makes the quotient whole up to rounding. Radius 1 and a length of 2
  // give steps of 0.9, two of them, and a rest of 0.2.
  const float rest = std::fmod(length, step);
  const float whole = (length - rest) / step;
  // A larger count, or NaN, could not be converted reliably to an integer, so the move stays in
  // one piece.
  if (!(whole < 9.2e18f)) return plan;
  const D3DXVECTOR3 direction = Normalized(delta);
  plan.step = direction * step;
  plan.fullSteps = static_cast<uint64_t>(whole);
  plan.rest = direction * rest;
  return plan;
}

int32_t MoveWalkerStepped(CollisionMesh* mesh, SWalker* walker, const D3DXVECTOR3& delta) {
  if (!mesh) mesh = CurrentCollisionMesh();
  if (!mesh || !walker) return -1;
  const SWalkerSteps plan = PlanWalkerSteps(walker->radius, delta);
  // Results of the full steps are ignored: a step that loses the floor leaves the face at -1, and
  // the next one searches for a face again.
  for (uint64_t i = 0; i < plan.fullSteps; ++i) MoveWalker(mesh, walker, plan.step);
  return MoveWalker(mesh, walker, plan.rest);
}
