/*
 * Draws the box as one six-point fan: a solid rectangle in the first colour, then a band that runs
 * into the second. prepare finds the inner edge of the band and stores the points again only when
 * the geometry revision has moved on. draw_positions maps the stored points through the context,
 * so prepare has to run before it.
 */
#include "widget/gradation_box.h"

#include <algorithm>
#include <cmath>

namespace velkor::widget {

namespace detail {

gradation_box_t<void>::gradation_box_t() : cached_geometry_(geometry_revision - 1) {}

void gradation_box_t<void>::draw_positions(const draw::bone_t& context, D3DCOLOR first,
                                           D3DCOLOR second) const {
  float xy[12];
  place_points(positions_.data(), 6, context, context.snap, xy);
  coloured_vertex_t vertices[6];
  for (int i = 0; i < 6; ++i) {
    // The fan turns about point 0: triangles 0-1-2 and 0-2-3 are all first colour, while 0-3-4 and
    // 0-4-5 blend towards points 4 and 5.
    vertices[i] = {xy[2 * i], xy[2 * i + 1], 0.0f, 1.0f, i < 4 ? first : second};
  }
  draw_coloured_fan(vertices, 6);
}

}  // namespace detail

namespace {

// Limits to the span between two edges in either order: the band of an upside-down box is
// measured the other way, and must stay inside it the same way.
float limit(float value, float edge_a, float edge_b) {
  const float low = std::min(edge_a, edge_b);
  const float high = std::max(edge_a, edge_b);
  if (value > high) return high;
  if (value < low) return low;
  return value;
}

}  // namespace

// The band lies on the side dir points to. For up with top 10, bottom 110 and w 30 the edge is 40;
// w 200 gives 210, limited to 110. Upside down, with top 110 and bottom 10, w 30 gives 80. NaN
// returns the opposite edge, which leaves the solid part no extent.
float gradation_inner_edge(const rect_t& r, directional_t dir, float w) {
  if (std::isnan(w)) {
    switch (dir) {
      case directional_t::up: return r.bottom;
      case directional_t::right: return r.left;
      case directional_t::down: return r.top;
      case directional_t::left: return r.right;
    }
  }
  switch (dir) {
    case directional_t::up:
      return limit(r.bottom < r.top ? r.top - w : r.top + w, r.top, r.bottom);
    case directional_t::right:
      return limit(r.right < r.left ? r.right + w : r.right - w, r.left, r.right);
    case directional_t::down:
      return limit(r.bottom < r.top ? r.bottom + w : r.bottom - w, r.top, r.bottom);
    case directional_t::left:
      return limit(r.right < r.left ? r.left - w : r.left + w, r.left, r.right);
  }
  return 0.0f;
}

gradation_box_t::gradation_box_t(const rect_t& rect, directional_t dir, D3DCOLOR first,
                                 D3DCOLOR second, double opacity, float band_width)
    : first_(first), second_(second), opacity_(opacity), band_width_(band_width) {
  rect_ = rect;
  dir_ = dir;
}

void gradation_box_t::prepare(const draw::bone_t&) {
  if (cached_geometry_ == geometry_revision) return;
  cached_geometry_ = geometry_revision;
  const rect_t& r = rect_;
  const float m = gradation_inner_edge(r, dir_, band_width_);
  auto at = [](float x, float y) { return D3DXVECTOR3(x, y, 0.0f); };
  // Each case lists the four corners of the solid part first, with points 0 and 3 on the inner
  // edge, then the two outer corners of the band; draw_positions colours by this order.
  switch (dir_) {
    case directional_t::up:
      positions_ = {at(r.right, m), at(r.right, r.bottom), at(r.left, r.bottom),
                    at(r.left, m),  at(r.left, r.top),     at(r.right, r.top)};
      break;
    case directional_t::right:
      positions_ = {at(m, r.bottom), at(r.left, r.bottom),  at(r.left, r.top),
                    at(m, r.top),    at(r.right, r.top),    at(r.right, r.bottom)};
      break;
    case directional_t::down:
      positions_ = {at(r.left, m),  at(r.left, r.top),     at(r.right, r.top),
                    at(r.right, m), at(r.right, r.bottom), at(r.left, r.bottom)};
      break;
    case directional_t::left:
      positions_ = {at(m, r.top),    at(r.right, r.top),  at(r.right, r.bottom),
                    at(m, r.bottom), at(r.left, r.bottom), at(r.left, r.top)};
      break;
  }
}

}  // namespace velkor::widget
