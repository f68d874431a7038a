/*
 * Builds rotations and perpendiculars, measures angles and tests points and lines, keeping no
 * state between calls. AlignRotation chains two RotationFromTo turns; the other functions stand
 * alone. Degenerate input leads to a substitute axis or shows in the returned bool.
 */
#include "model/geometry_helpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kParallelLength = 1e-6f;
// The smallest normal float: a smaller determinant means the lines are parallel.
constexpr float kParallelDeterminant = 1.1754944e-38f;

}  // namespace

D3DXMATRIX* RotationFromTo(D3DXMATRIX* out, const D3DXVECTOR3* from, const D3DXVECTOR3* to) {
  D3DXVECTOR3 axis;
  D3DXVec3Cross(&axis, from, to);
  const float sine = D3DXVec3Length(&axis);
  float angle;
  // Parallel and opposite vectors have no usable cross product, so a substitute axis is needed. Up
  // x from vanishes in turn when from is vertical, and forward then serves.
  if (sine < kParallelLength) {
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXVec3Cross(&axis, &up, from);
    if (D3DXVec3Length(&axis) < kParallelLength) {
      const D3DXVECTOR3 forward(0.0f, 0.0f, 1.0f);
      D3DXVec3Cross(&axis, &forward, from);
    }
    angle = 0.0f;
  } else {
    // Rounding can take the length of the cross product of two unit vectors just past 1.
    angle = std::asin(std::min(sine, 1.0f));
  }
  // The arcsine covers only 0 to pi/2, so a negative dot product selects the obtuse angle: for 120
  // degrees the sine 0.866 gives 60, and 180 - 60 = 120. Opposite vectors go from 0 to pi here.
  if (D3DXVec3Dot(from, to) < 0.0f) angle = D3DX_PI - angle;
  return D3DXMatrixRotationAxis(out, &axis, angle);
}

D3DXMATRIX* AlignRotation(D3DXMATRIX* out, const D3DXVECTOR3* fromDirection,
                          const D3DXVECTOR3* fromUp, const D3DXVECTOR3* toDirection,
                          const D3DXVECTOR3* toUp) {
  D3DXMATRIX directionTurn;
  RotationFromTo(&directionTurn, fromDirection, toDirection);
  D3DXVECTOR3 turnedUp;
  D3DXVec3TransformNormal(&turnedUp, fromUp, &directionTurn);
  D3DXMATRIX upTurn;
  RotationFromTo(&upTurn, &turnedUp, toUp);
  // Row vectors apply the left matrix first. The up turn was computed from the already turned up
  // vector, so swapping the factors would break the alignment.
  return D3DXMatrixMultiply(out, &directionTurn, &upTurn);
}

D3DXVECTOR3* PerpendicularUnit(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXVECTOR3* n) {
  // Subtracting the part along n works only for a unit n: v = (3, 4, 0) with n = (0, 1, 0) leaves
  // (3, 0, 0), returned as (1, 0, 0).
  D3DXVECTOR3 w = *v - *n * D3DXVec3Dot(v, n);
  if (D3DXVec3Length(&w) < kParallelLength) {
    w = D3DXVECTOR3(0.0f, 1.0f, 0.0f) - *n * n->y;
    if (D3DXVec3Length(&w) < kParallelLength) w = D3DXVECTOR3(0.0f, 0.0f, 1.0f) - *n * n->z;
  }
  *out = w / D3DXVec3Length(&w);
  return out;
}

bool PointInTriangleXZ(const D3DXVECTOR3* p, const D3DXVECTOR3* a, const D3DXVECTOR3* b,
                       const D3DXVECTOR3* c) {
  // Twice the signed area in the plane; dividing by it lets either winding work. For a (0, 0), b
  // (4, 0), c (0, 4) and p (1, 1) it is 16, and u and v are both 0.25, so p is inside.
  const float d = (b->x - a->x) * (c->z - a->z) - (c->x - a->x) * (b->z - a->z);
  const float u = ((p->x - a->x) * (c->z - a->z) - (c->x - a->x) * (p->z - a->z)) / d;
  if (u < 0.0f) return false;
  const float v = ((p->x - a->x) * (b->z - a->z) - (b->x - a->x) * (p->z - a->z)) / -d;
  return v >= 0.0f && u + v <= 1.0f;
}

bool ClosestPointsOfLines(D3DXVECTOR3* onLine1, D3DXVECTOR3* onLine2, float* s, float* t,
                          const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* q0,
                          const D3DXVECTOR3* q1) {
  const D3DXVECTOR3 d1 = *p1 - *p0;
  const D3DXVECTOR3 d2 = *q1 - *q0;
  const D3DXVECTOR3 w = *p0 - *q0;
  const float a = D3DXVec3Dot(&d1, &d1);
  const float b = D3DXVec3Dot(&d1, &d2);
  const float c = D3DXVec3Dot(&d2, &d2);
  const float d = D3DXVec3Dot(&d1, &w);
  const float e = D3DXVec3Dot(&d2, &w);
  const float den = a * c - b * b;
  // Written as a negated comparison so that a determinant that is not a number also counts as
  // parallel.
  const bool parallel = !(std::fabs(den) > kParallelDeterminant);
  if (parallel) {
    *s = d / a;
    *t = e / c;
  } else {
    *s = (b * e - c * d) / den;
    *t = (a * e - b * d) / den;
  }
  *onLine1 = *p0 + d1 * *s;
  *onLine2 = *q0 + d2 * *t;
  return !parallel;
}

double AngleXZ(const D3DXVECTOR3* v) {
  constexpr double kFullTurn = 2.0 * std::numbers::pi;
  double angle = std::atan2(static_cast<double>(v->z), static_cast<double>(v->x));
  while (angle < 0.0) angle += kFullTurn;
  // Adding a full turn to a tiny negative angle can round to exactly 2 pi; the remainder brings
  // that back to 0.
  return std::fmod(angle, kFullTurn);
}
