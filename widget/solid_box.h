#pragma once
// Untextured boxes: a filled rectangle, and a gauge that fills part of its rectangle toward a
// direction by its value within its range.
#include <array>

#include "scene/node/draw.h"
#include "widget/widget_base.h"
#include "widget/widget_draw.h"

namespace velkor::widget {

namespace detail {

template <class Widget>
class solid_box_t;

// The corner cache of the solid family and its drawing.
template <>
class solid_box_t<void> : public draw::node_t, public virtual base_t {
 public:
  // (left, top), (right, top), (right, bottom), (left, bottom) as of the last prepare.
  const std::array<D3DXVECTOR3, 4>& corners() const { return corners_; }

 protected:
  solid_box_t();
  ~solid_box_t() override = default;

  void set_corners(const rect_t& rect);
  void collapse_corners(float x, float y);
  void draw_corners(const draw::bone_t& context, D3DCOLOR colour) const;

  std::array<D3DXVECTOR3, 4> corners_{};
  uint32_t cached_geometry_;
};

template <class Widget>
class solid_box_t : public solid_box_t<void> {
 public:
  void draw(const draw::bone_t& context) override {
    const Widget& widget = static_cast<const Widget&>(*this);
    const D3DCOLOR colour = drawn_colour(widget.color(), widget.alpha() * context.alpha);
    if (!shows(colour)) return;
    draw_corners(context, colour);
  }

 protected:
  ~solid_box_t() override = default;
};

}  // namespace detail

class solid_box_t : public detail::solid_box_t<solid_box_t>,
                    public writable_rect_t<solid_box_t>,
                    public writable_color_t<solid_box_t> {
 public:
  solid_box_t(const rect_t& rect, D3DCOLOR colour, double alpha);
  ~solid_box_t() override = default;

  void prepare(const draw::bone_t& context) override;
};

class solid_gauge_t : public detail::solid_box_t<solid_gauge_t>,
                      public writable_rect_t<solid_gauge_t>,
                      public writable_color_t<solid_gauge_t>,
                      public writable_value_t<solid_gauge_t, double>,
                      public writable_range_t<solid_gauge_t, double>,
                      public writable_dir_t<solid_gauge_t, directional_t> {
 public:
  solid_gauge_t(const rect_t& rect, directional_t dir, D3DCOLOR colour, double alpha);
  ~solid_gauge_t() override = default;

  void prepare(const draw::bone_t& context) override;

 private:
  uint32_t cached_value_;
};

// The fill fraction of a value in a range: 1 for an empty range.
double fill_fraction(double value, double minimum, double maximum);
// The rectangle a gauge shows at fill fraction `f` (0 < f < 1) toward `dir`.
rect_t gauge_part(const rect_t& rect, directional_t dir, double f);

}  // namespace velkor::widget
