/*
 * Finds the points that the light's view has to enclose. The clip-space cube is taken back to
 * world space as the six faces of the camera frustum, and this body is cut by six axis-aligned
 * planes in turn, each cut working on the result of the one before. A cut trims the faces and then
 * caps the opening with a polygon chained from the crossing points. Finally, points whose ray
 * towards the light meets the box also contribute the place where that ray leaves it. The working
 * buffers belong to the thread and are reused from call to call.
 */
#include "model/field/field_shadow_focus.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "device/graphics/application/d3d_application.h"

namespace {

// Polygons kept flat, each a run of points ended at its entry in `ends`, so that the buffers of
// one frame serve the next.
struct PolygonSet {
  std::vector<D3DXVECTOR3> points;
  std::vector<size_t> ends;

  void clear() {
    points.clear();
    ends.clear();
  }
  size_t count() const { return ends.size(); }
  // A polygon starts where the previous one ended: with ends {4, 7}, polygon 1 begins at point 4
  // and has 3 points.
  size_t begin(size_t i) const { return i == 0 ? 0 : ends[i - 1]; }
  size_t size(size_t i) const { return ends[i] - begin(i); }
  void close() { ends.push_back(points.size()); }
};

// The run of crossing points that one face left in `crossings`. Only a run of exactly two points
// is an edge of the cap.
struct Segment {
  size_t first;
  size_t size;
};

struct FocusScratch {
  PolygonSet body;
  PolygonSet clipped;
  PolygonSet crossings;
  std::vector<Segment> segments;
};

struct ClipPlane {
  D3DXVECTOR3 normal;
  float d;  // inside: normal . p <= d
};

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool NearlyEqual(double a, double b) {
  if (a == b) return true;
  // The tolerance grows with the first argument and never falls below 0.001: it is 5 for a = 5000
  // and 0.001 for a = 0.5.
  const double tolerance = std::max(0.001 * std::fabs(a), 0.001);
  return std::fabs(a - b) <= tolerance;
}

bool SamePoint(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return NearlyEqual(a.x, b.x) && NearlyEqual(a.y, b.y) && NearlyEqual(a.z, b.z);
}

// Sutherland-Hodgman of polygon `index` of `body` against one half-space: the kept points go to
// the end of `kept`, the crossing points to the end of `crossings`.
void ClipPolygon(const PolygonSet& body, size_t index, const ClipPlane& plane, PolygonSet* kept,
                 PolygonSet* crossings) {
  const size_t first = body.begin(index);
  const size_t count = body.size(index);
  for (size_t i = 0; i < count; ++i) {
    const D3DXVECTOR3 a = body.points[first + i];
    const D3DXVECTOR3 b = body.points[first + (i + 1) % count];
    const float da = Dot(plane.normal, a);
    const float db = Dot(plane.normal, b);
    // A point exactly on the plane counts as inside and is kept.
    const bool a_out = da - plane.d > 0.0f;
    const bool b_out = db - plane.d > 0.0f;
    if (!a_out) kept->points.push_back(a);
    if (a_out == b_out) continue;
    const float along = db - da;
    if (along == 0.0f) continue;
    // With distances da = 2 and db = 6 and a plane at 3, t is (3 - 2) / 4 = 0.25, so the crossing
    // lies a quarter of the way from a to b.
    const float t = (plane.d - da) / along;
    if (t < 0.0f || t > 1.0f) continue;
    const D3DXVECTOR3 crossing(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
    kept->points.push_back(crossing);
    crossings->points.push_back(crossing);
  }
}

// Closes the cut: chains the crossing segments into one new polygon on the plane.
void ClosePolygon(PolygonSet* body, const PolygonSet& crossings, std::vector<Segment>& segments) {
  // Segments at the end that are not edges are dropped, because the chain below starts from the
  // last one and reads two points from it.
  if (segments.size() > 2) {
    while (!segments.empty() && segments.back().size != 2) segments.pop_back();
  }
  // A cap needs at least three edges.
  if (segments.size() <= 2) return;
  const D3DXVECTOR3* points = crossings.points.data();
  body->points.push_back(points[segments.back().first]);
  body->points.push_back(points[segments.back().first + 1]);
  segments.pop_back();
  // Each round looks for an edge that shares a point with the end of the chain, appends its other
  // point and swaps it to the back for removal. Edges AB, BC, CA give C, A, B, C. The pop happens
  // even when no edge matches, so the loop ends in any case.
  while (!segments.empty()) {
    for (size_t i = segments.size(); i-- > 0;) {
      const Segment& segment = segments[i];
      if (segment.size != 2) continue;
      const D3DXVECTOR3 last = body->points.back();
      const D3DXVECTOR3& start = points[segment.first];
      const D3DXVECTOR3& end = points[segment.first + 1];
      const int shared = SamePoint(start, last) ? 0 : SamePoint(end, last) ? 1 : -1;
      if (shared < 0) continue;
      body->points.push_back(shared == 0 ? end : start);
      std::swap(segments[i], segments.back());
      break;
    }
    segments.pop_back();
  }
  body->close();
}

void ClipBodyByPlane(FocusScratch& scratch, const ClipPlane& plane) {
  PolygonSet& clipped = scratch.clipped;
  PolygonSet& crossings = scratch.crossings;
  clipped.clear();
  crossings.clear();
  scratch.segments.clear();
  for (size_t i = 0; i < scratch.body.count(); ++i) {
    if (scratch.body.size(i) < 3) continue;
    const size_t kept_from = clipped.points.size();
    const size_t crossings_from = crossings.points.size();
    ClipPolygon(scratch.body, i, plane, &clipped, &crossings);
    // Recorded even for a face without crossings, as a segment of size 0, which ClosePolygon
    // passes over.
    scratch.segments.push_back({crossings_from, crossings.points.size() - crossings_from});
    // Closing without new points would add an empty polygon for a face that was cut away entirely.
    if (clipped.points.size() != kept_from) clipped.close();
  }
  // The swap makes the trimmed faces the new body and keeps the old storage for the next cut. It
  // has to come before ClosePolygon, which appends the cap to the body.
  std::swap(scratch.body, clipped);
  ClosePolygon(&scratch.body, crossings, scratch.segments);
}

// Where the ray origin + t * direction (t >= 0) leaves the box, by the slab tests.
bool RayLeavesBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& box_min,
                  const D3DXVECTOR3& box_max, D3DXVECTOR3* exit) {
  // Starting at 0 rules out a box that lies wholly behind the origin.
  double t_near = 0.0;
  double t_far = DBL_MAX;
  const double o[3] = {origin.z, origin.y, origin.x};
  const double d[3] = {direction.z, direction.y, direction.x};
  const double lo[3] = {box_min.z, box_min.y, box_min.x};
  const double hi[3] = {box_max.z, box_max.y, box_max.x};
  for (int axis = 0; axis < 3; ++axis) {
    if (d[axis] == 0.0) {
      // A ray parallel to this slab never enters it from outside, and dividing by the zero
      // direction would give no usable range.
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
      continue;
    }
    double t0 = (lo[axis] - o[axis]) / d[axis];
    double t1 = (hi[axis] - o[axis]) / d[axis];
    // A negative direction yields the far side first. From 4 towards -1 in a slab from 0 to 10,
    // the values are 4 and -6; after the swap the ray leaves at t = 4, at position 0.
    if (t0 > t1) std::swap(t0, t1);
    t_near = std::max(t_near, t0);
    t_far = std::min(t_far, t1);
    if (t_near > t_far) return false;
  }
  *exit = D3DXVECTOR3(static_cast<float>(origin.x + t_far * direction.x),
                      static_cast<float>(origin.y + t_far * direction.y),
                      static_cast<float>(origin.z + t_far * direction.z));
  return true;
}

}  // namespace

void ComputeFocusBody(const D3DXVECTOR3& box_min, const D3DXVECTOR3& box_max, const D3DXVECTOR3& light_direction,
                      std::vector<D3DXVECTOR3>* points) {
  points->clear();
  if (g_D3DApplication == nullptr) return;
  D3DXMATRIX view_projection, inverse;
  D3DXMatrixMultiply(&view_projection, &g_D3DApplication->view, &g_D3DApplication->projection);
  if (D3DXMatrixInverse(&inverse, nullptr, &view_projection) == nullptr) return;

  // Direct3D's clip space has depth from 0 to 1, so the first four corners lie on the near plane
  // and the last four on the far plane.
  const D3DXVECTOR3 clip[8] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                               {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
  D3DXVECTOR3 corner[8];
  for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&corner[i], &clip[i], &inverse);
  // The corners of a face are listed around its outline, because ClipPolygon joins consecutive
  // points and the last one to the first.
  constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
  // Fitted on the drawing thread once a frame; the buffers stay for the next frame.
  static thread_local FocusScratch scratch;
  scratch.body.clear();
  for (const auto& face : kFaces) {
    for (int vertex : face) scratch.body.points.push_back(corner[vertex]);
    scratch.body.close();
  }

  // The clipping box [-|min|, |max|] on each axis always holds the receiver box.
  const ClipPlane planes[6] = {{{0, -1, 0}, std::fabs(box_min.y)}, {{0, 1, 0}, std::fabs(box_max.y)},
                               {{-1, 0, 0}, std::fabs(box_min.x)}, {{1, 0, 0}, std::fabs(box_max.x)},
                               {{0, 0, 1}, std::fabs(box_max.z)},  {{0, 0, -1}, std::fabs(box_min.z)}};
  // A receiver box from 30 to 50 on x is cut at -30 and 50. Once nothing is left of the body, the
  // remaining cuts change nothing.
  for (const ClipPlane& plane : planes) ClipBodyByPlane(scratch, plane);

  points->assign(scratch.body.points.begin(), scratch.body.points.end());
  const D3DXVECTOR3 towards_light(-light_direction.x, -light_direction.y, -light_direction.z);
  // The count is fixed before the loop appends to the same vector, so the exit points are not
  // themselves extended.
  const size_t count = points->size();
  for (size_t i = 0; i < count; ++i) {
    D3DXVECTOR3 exit;
    if (RayLeavesBox((*points)[i], towards_light, box_min, box_max, &exit)) points->push_back(exit);
  }
}
