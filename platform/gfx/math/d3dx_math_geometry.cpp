// Planes, bounding volumes of point sets and ray tests against boxes, spheres and triangles.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/gfx/math/d3dx_math.h"

// Evaluates planes stored as a, b, c, d, builds bounding spheres and boxes over strided vertex
// data, and tests rays against boxes, spheres and triangles. The plane builders funnel into one
// point-and-normal form, and the line intersection reuses the normal-only dot product. The
// bounding functions share one helper that steps through positions by byte stride. No state is
// kept between calls, and results go through caller-supplied pointers or the return value.
float D3DXPlaneDot(const D3DXPLANE* p, const D3DXVECTOR4* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w;
}

// Treats v as a point, with w taken as 1, so the result is zero on the plane. It is a true signed
// distance only when (a, b, c) has unit length.
float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}

// Treats v as a direction, with w taken as 0, so the plane's offset d plays no part.
float D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z;
}

// Choosing d as minus the dot product makes the plane equation zero at the point: point (0,5,0)
// with normal (0,1,0) gives d = -5, and (0,7,0) then evaluates to 2. The normal is used at the
// length given.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point,
                                    const D3DXVECTOR3* normal) {
  *out = D3DXPLANE(normal->x, normal->y, normal->z, -D3DXVec3Dot(point, normal));
  return out;
}

// The order of the points decides which way the normal faces: (0,0,0), (1,0,0), (0,1,0) gives +z,
// and swapping the last two gives -z.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                               const D3DXVECTOR3* v3) {
  const D3DXVECTOR3 edge1 = *v2 - *v1;
  const D3DXVECTOR3 edge2 = *v3 - *v1;
  D3DXVECTOR3 normal;
  D3DXVec3Cross(&normal, &edge1, &edge2);
  D3DXVec3Normalize(&normal, &normal);
  return D3DXPlaneFromPointNormal(out, v1, &normal);
}

// Divides d by the same length as the normal, so the plane keeps its points: (0,0,2,-6) becomes
// (0,0,1,-3). A zero normal yields an all-zero plane instead of a division by zero.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
  const float length = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
  if (length == 0.0f) {
    *out = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
  } else {
    *out = D3DXPLANE(p->a / length, p->b / length, p->c / length, p->d / length);
  }
  return out;
}

// Works on the infinite line through v1 and v2, as t is not clamped to the segment. For plane
// (0,0,1,-3) and points (0,0,0) and (0,0,2), along is 2 and t is -1.5, giving (0,0,3). A parallel
// line returns null and leaves out unwritten.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* v1,
                                    const D3DXVECTOR3* v2) {
  const D3DXVECTOR3 direction = *v2 - *v1;
  const float along = D3DXPlaneDotNormal(p, &direction);
  if (along == 0.0f) return nullptr;
  const float t = (p->d + D3DXPlaneDotNormal(p, v1)) / along;
  *out = *v1 - direction * t;
  return out;
}

namespace {

// The stride counts bytes, not vectors, so positions can sit inside larger vertices. Widening to
// size_t before multiplying keeps the offset from wrapping at 32 bits where size_t is 64 bits
// wide.
const D3DXVECTOR3& PositionAt(const D3DXVECTOR3* first, uint32_t stride, uint32_t index) {
  return *reinterpret_cast<const D3DXVECTOR3*>(reinterpret_cast<const std::byte*>(first) +
                                               std::size_t{stride} * index);
}

}  // namespace

// The centre is the mean of the positions; the radius reaches the farthest one.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* firstPosition, uint32_t count, uint32_t stride,
                                  D3DXVECTOR3* center, float* radius) {
  // Rejecting a zero count here also protects the division by n below.
  if (!firstPosition || !center || !radius || count == 0) return D3DERR_INVALIDCALL;
  D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
  for (uint32_t i = 0; i < count; ++i) sum += PositionAt(firstPosition, stride, i);
  const float n = static_cast<float>(count);
  const D3DXVECTOR3 mean(sum.x / n, sum.y / n, sum.z / n);
  float farthest = 0.0f;
  // Needs a second pass because the mean is known only after the first. The sphere encloses the
  // points but need not be the smallest: x values 0, 0, 3 give centre 1 and radius 2, where 1.5
  // would do.
  for (uint32_t i = 0; i < count; ++i) {
    const D3DXVECTOR3 offset = PositionAt(firstPosition, stride, i) - mean;
    farthest = std::max(farthest, D3DXVec3Length(&offset));
  }
  *center = mean;
  *radius = farthest;
  return D3D_OK;
}

HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* firstPosition, uint32_t count, uint32_t stride,
                               D3DXVECTOR3* min, D3DXVECTOR3* max) {
  if (!firstPosition || !min || !max || count == 0) return D3DERR_INVALIDCALL;
  // Seeding both corners from the first position avoids artificial start values and lets the loop
  // begin at 1; a single point gives a box of zero size.
  D3DXVECTOR3 low = PositionAt(firstPosition, stride, 0);
  D3DXVECTOR3 high = low;
  for (uint32_t i = 1; i < count; ++i) {
    const D3DXVECTOR3& p = PositionAt(firstPosition, stride, i);
    D3DXVec3Minimize(&low, &low, &p);
    D3DXVec3Maximize(&high, &high, &p);
  }
  *min = low;
  *max = high;
  return D3D_OK;
}

// Slabs: the ray's span inside each pair of faces must overlap, and not lie wholly behind it.
bool D3DXBoxBoundProbe(const D3DXVECTOR3* min, const D3DXVECTOR3* max,
                       const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection) {
  const float low[3] = {min->x, min->y, min->z};
  const float high[3] = {max->x, max->y, max->z};
  const float origin[3] = {rayPosition->x, rayPosition->y, rayPosition->z};
  const float direction[3] = {rayDirection->x, rayDirection->y, rayDirection->z};
  // Starting at 0 rather than minus infinity discards the part of the line behind the origin. A
  // box spanning 0 to 1 seen from x = 2 along +x gives t from -2 to -1, so leave drops below enter
  // and the probe fails.
  float enter = 0.0f;
  float leave = INFINITY;
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to this pair of faces can't be divided by its direction; it hits only if its
    // origin already lies between them, faces included.
    if (direction[axis] == 0.0f) {
      if (origin[axis] < low[axis] || origin[axis] > high[axis]) return false;
      continue;
    }
    float t1 = (low[axis] - origin[axis]) / direction[axis];
    float t2 = (high[axis] - origin[axis]) / direction[axis];
    // A negative direction component meets the high face first, so the two are put in order before
    // narrowing the span.
    if (t1 > t2) std::swap(t1, t2);
    enter = std::max(enter, t1);
    leave = std::min(leave, t2);
    if (enter > leave) return false;
  }
  return true;
}

bool D3DXSphereBoundProbe(const D3DXVECTOR3* center, float radius, const D3DXVECTOR3* rayPosition,
                          const D3DXVECTOR3* rayDirection) {
  const D3DXVECTOR3 offset = *rayPosition - *center;
  // c, a and b are the terms of a*t^2 + 2*b*t + c = 0, whose roots are where the ray crosses the
  // sphere. With radius 1 at the origin and a ray from (-3,0,0) along +x, c = 8, a = 1, b = -3,
  // and 9 - 8 is not negative, so it hits. The direction need not have unit length.
  const float c = D3DXVec3LengthSq(&offset) - radius * radius;
  if (c <= 0.0f) return true;  // starts inside
  const float a = D3DXVec3LengthSq(rayDirection);
  const float b = D3DXVec3Dot(&offset, rayDirection);
  // Outside, both crossings lie on the same side of the start: ahead only when heading closer.
  return b < 0.0f && b * b - a * c >= 0.0f;
}

// Solves for the hit as p0 + u * edge1 + v * edge2, rejecting as early as it can. Both faces
// count, since the sign of det is not tested. The distance is in multiples of rayDirection's
// length, and the three outputs are optional and written only on a hit.
bool D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                      const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection, float* u,
                      float* v, float* distance) {
  const D3DXVECTOR3 edge1 = *p1 - *p0;
  const D3DXVECTOR3 edge2 = *p2 - *p0;
  D3DXVECTOR3 p;
  D3DXVec3Cross(&p, rayDirection, &edge2);
  const float det = D3DXVec3Dot(&edge1, &p);
  if (det == 0.0f) return false;  // the ray runs parallel to the triangle
  const float inverse = 1.0f / det;
  const D3DXVECTOR3 fromCorner = *rayPosition - *p0;
  const float hitU = D3DXVec3Dot(&fromCorner, &p) * inverse;
  if (hitU < 0.0f || hitU > 1.0f) return false;
  D3DXVECTOR3 q;
  D3DXVec3Cross(&q, &fromCorner, &edge1);
  const float hitV = D3DXVec3Dot(rayDirection, &q) * inverse;
  // With u and v both non-negative, a sum of at most 1 keeps the point on the inner side of the
  // edge from p1 to p2.
  if (hitV < 0.0f || hitU + hitV > 1.0f) return false;
  const float hitDistance = D3DXVec3Dot(&edge2, &q) * inverse;
  if (hitDistance < 0.0f) return false;
  if (u) *u = hitU;
  if (v) *v = hitV;
  if (distance) *distance = hitDistance;
  return true;
}
