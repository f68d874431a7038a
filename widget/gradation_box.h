#pragma once
// A box solid in one colour with a band along one edge that blends into a second colour.
#include <array>

#include "scene/node/draw.h"
#include "widget/widget_base.h"
#include "widget/widget_draw.h"

namespace velkor::widget {

class gradation_box_t;

namespace detail {

template <class Widget>
class gradation_box_t;

template <>
class gradation_box_t<void> : public draw::node_t, public virtual base_t {
 public:
  // The six fan positions of the last prepare: four in the first colour, two in the second.
  const std::array<D3DXVECTOR3, 6>& positions() const { return positions_; }

 protected:
  gradation_box_t();
  ~gradation_box_t() override = default;

  void draw_positions(const draw::bone_t& context, D3DCOLOR first, D3DCOLOR second) const;

  std::array<D3DXVECTOR3, 6> positions_{};
  uint32_t cached_geometry_;
};

template <class Widget>
class gradation_box_t : public gradation_box_t<void> {
 public:
  void draw(const draw::bone_t& context) override {
    const Widget& widget = static_cast<const Widget&>(*this);
    const double m = widget.opacity() * context.alpha;
    const D3DCOLOR first = drawn_colour(widget.first_colour(), m);
    const D3DCOLOR second = drawn_colour(widget.second_colour(), m);
    if (!shows(first) && !shows(second)) return;
    draw_positions(context, first, second);
  }

 protected:
  ~gradation_box_t() override = default;
};

}  // namespace detail

class gradation_box_t : public detail::gradation_box_t<gradation_box_t>,
                        public writable_rect_t<gradation_box_t>,
                        public writable_dir_t<gradation_box_t, directional_t> {
 public:
  // A NaN band width blends over the whole box.
  gradation_box_t(const rect_t& rect, directional_t dir, D3DCOLOR first, D3DCOLOR second,
                  double opacity, float band_width);
  ~gradation_box_t() override = default;

  void prepare(const draw::bone_t& context) override;

  D3DCOLOR first_colour() const { return first_; }
  D3DCOLOR second_colour() const { return second_; }
  double opacity() const { return opacity_; }
  float band_width() const { return band_width_; }

 private:
  D3DCOLOR first_;
  D3DCOLOR second_;
  double opacity_;
  float band_width_;
};

// The inner edge of the band, limited to the rectangle.
float gradation_inner_edge(const rect_t& rect, directional_t dir, float band_width);

}  // namespace velkor::widget
