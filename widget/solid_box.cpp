/*
 * Prepares and draws plain coloured rectangles and gauges. The prepare step turns the rectangle,
 * and for a gauge its fill fraction, into four cached corners, and drawing only transforms and
 * colours them. Revision counters tell prepare when the cache is stale, so it has to run before
 * drawing for changes to show.
 */
#include "widget/solid_box.h"

namespace velkor::widget {

namespace detail {

solid_box_t<void>::solid_box_t() : cached_geometry_(geometry_revision - 1) {}

void solid_box_t<void>::set_corners(const rect_t& r) {
  // Goes round the rectangle in order, as the triangle fan needs; swapping two corners would fold
  // the shape.
  corners_ = {D3DXVECTOR3(r.left, r.top, 0.0f), D3DXVECTOR3(r.right, r.top, 0.0f),
              D3DXVECTOR3(r.right, r.bottom, 0.0f), D3DXVECTOR3(r.left, r.bottom, 0.0f)};
}

void solid_box_t<void>::collapse_corners(float x, float y) {
  corners_.fill(D3DXVECTOR3(x, y, 0.0f));
}

void solid_box_t<void>::draw_corners(const draw::bone_t& context, D3DCOLOR colour) const {
  float xy[8];
  place_points(corners_.data(), 4, context, context.snap, xy);
  coloured_vertex_t vertices[4];
  for (int i = 0; i < 4; ++i) vertices[i] = {xy[2 * i], xy[2 * i + 1], 0.0f, 1.0f, colour};
  draw_coloured_fan(vertices, 4);
}

}  // namespace detail

double fill_fraction(double value, double minimum, double maximum) {
  // An empty range counts as full, which also avoids dividing by zero.
  if (maximum == minimum) return 1.0;
  return (value - minimum) / (maximum - minimum);
}

// Moves only the edge that leads in the fill direction. Filling up at 0.25 with top 0 and bottom
// 100 puts the top at 75.
rect_t gauge_part(const rect_t& rect, directional_t dir, double f) {
  rect_t part = rect;
  switch (dir) {
    case directional_t::up:
      if (rect.top != rect.bottom) part.top = static_cast<float>(rect.bottom + (rect.top - rect.bottom) * f);
      break;
    case directional_t::right:
      if (rect.left != rect.right) part.right = static_cast<float>(rect.left + (rect.right - rect.left) * f);
      break;
    case directional_t::down:
      if (rect.top != rect.bottom) part.bottom = static_cast<float>(rect.top + (rect.bottom - rect.top) * f);
      break;
    case directional_t::left:
      if (rect.left != rect.right) part.left = static_cast<float>(rect.right + (rect.left - rect.right) * f);
      break;
  }
  return part;
}

solid_box_t::solid_box_t(const rect_t& rect, D3DCOLOR colour, double alpha) {
  rect_ = rect;
  color_ = colour;
  alpha_ = alpha;
}

void solid_box_t::prepare(const draw::bone_t&) {
  if (cached_geometry_ == geometry_revision) return;
  set_corners(rect_);
  cached_geometry_ = geometry_revision;
}

solid_gauge_t::solid_gauge_t(const rect_t& rect, directional_t dir, D3DCOLOR colour, double alpha)
    : cached_value_(value_revision - 1) {
  rect_ = rect;
  dir_ = dir;
  color_ = colour;
  alpha_ = alpha;
  value_ = 0.0;
}

void solid_gauge_t::prepare(const draw::bone_t&) {
  if (cached_geometry_ == geometry_revision && cached_value_ == value_revision) return;
  cached_geometry_ = geometry_revision;
  cached_value_ = value_revision;
  const double f = fill_fraction(value_, minimum_, maximum_);
  // The negated test also catches a NaN fraction. All corners then share one point, so the fan
  // covers no area.
  if (!(f > 0.0)) {
    collapse_corners(rect_.left, rect_.top);
    return;
  }
  // A value at or above the maximum shows the whole rectangle and does not run past it.
  set_corners(f < 1.0 ? gauge_part(rect_, dir_, f) : rect_);
}

}  // namespace velkor::widget
