/*
 * Draws one segment by copying its two end points into the inherited point buffer, transforming
 * and optionally snapping the copies, then handing them to a Direct3D line object.
 */
#include "widget/line_segment.h"

#include "widget/widget_draw.h"

namespace velkor::widget {

line_segment_t::line_segment_t(const D3DXVECTOR2& a, const D3DXVECTOR2& b, D3DCOLOR colour,
                               float width, double alpha)
    : a_(a), b_(b) {
  color_ = colour;
  width_ = width;
  alpha_ = alpha;
}

void line_segment_t::draw(const draw::bone_t& context) {
  // The negated comparisons also reject a NaN alpha, which a plain test for zero or less would let
  // through.
  if (!(context.alpha > 0.0) || !(alpha_ > 0.0)) return;
  const D3DCOLOR colour = detail::drawn_colour(color_, alpha_ * context.alpha);
  ID3DXLine* device_line = line();
  if (!detail::shows(colour) || device_line == nullptr) return;
  points_.resize(2);
  points_[0] = a_;
  points_[1] = b_;
  if (!detail::has_no_transform(context)) {
    for (D3DXVECTOR2& point : points_) {
      const D3DXVECTOR2 source = point;
      D3DXVec2TransformCoord(&point, &source, context.matrix.get());
    }
  }
  device_line->SetWidth(width_);
  // Snapping comes after the matrix, which could otherwise move snapped coordinates off again.
  if (context.snap) {
    for (D3DXVECTOR2& point : points_) {
      point.x = detail::snap_coordinate(point.x);
      point.y = detail::snap_coordinate(point.y);
    }
  }
  device_line->Draw(points_.data(), 2, colour);
}

}  // namespace velkor::widget
