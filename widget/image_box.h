#pragma once
// Pictures cut out of a texture as an image record describes them, placed by the record's anchor
// at the widget's position; the gauge shows the part of its picture that matches its value.
#include <array>
#include <memory>
#include <optional>

#include "device/graphics/drawing/graphic_state_guards.h"
#include "device/graphics/drawing/graphic_texture.h"
#include "scene/node/draw.h"
#include "vlib/records/fld_table_records.h"
#include "widget/widget_base.h"
#include "widget/widget_draw.h"

namespace velkor::widget {

namespace detail {

template <class Widget>
class image_box_t;

template <>
class image_box_t<void> : public draw::node_t, public virtual base_t, public readable_rect_t {
 public:
  // Loads the record's picture (null clears it) and lays out the quad and texture coordinates.
  void set_image(const imageinf_t* record);

  // The picture's rectangle around the anchor, in image pixels.
  const rect_t& quad() const { return quad_; }
  const std::array<D3DXVECTOR3, 4>& corners() const { return corners_; }
  const std::array<textured_vertex_t, 4>& vertices() const { return vertices_; }
  const std::shared_ptr<graphic::file_texture_t>& texture() const { return texture_; }

 protected:
  image_box_t();
  ~image_box_t() override = default;

  // Runs after set_image laid out the new picture.
  virtual void image_changed() {}

  void place_corners(const D3DXVECTOR2& position, const D3DXVECTOR2& scale);
  void draw_image(const draw::bone_t& context, D3DCOLOR colour, bool snap);

  rect_t quad_;
  std::array<D3DXVECTOR3, 4> corners_{};
  std::array<textured_vertex_t, 4> vertices_{};
  std::shared_ptr<graphic::file_texture_t> texture_;
  uint32_t cached_geometry_;
};

template <class Widget>
class image_box_t : public image_box_t<void> {
 public:
  void draw(const draw::bone_t& context) override {
    Widget& widget = static_cast<Widget&>(*this);
    const D3DCOLOR colour = drawn_colour(widget.color(), widget.alpha() * context.alpha);
    if (!shows(colour)) return;
    std::optional<graphic::filter_guard_t> linear;
    if (widget.scale() != D3DXVECTOR2(1.0f, 1.0f)) linear.emplace(D3DTEXF_LINEAR);
    draw_image(context, colour, widget.round() && context.snap);
  }

 protected:
  ~image_box_t() override = default;
};

}  // namespace detail

class image_box_t : public detail::image_box_t<image_box_t>,
                    public writable_position_t<image_box_t>,
                    public writable_scale_t<image_box_t, D3DXVECTOR2>,
                    public writable_color_t<image_box_t>,
                    public writable_round_t<image_box_t> {
 public:
  // An unknown id gives a box without a picture.
  image_box_t(int32_t image_id, const D3DXVECTOR2& position, float scale, double alpha);
  image_box_t(const imageinf_t* record, const D3DXVECTOR2& position, float scale, double alpha);
  ~image_box_t() override = default;

  void prepare(const draw::bone_t& context) override;
};

class image_gauge_t : public detail::image_box_t<image_gauge_t>,
                      public writable_position_t<image_gauge_t>,
                      public writable_scale_t<image_gauge_t, D3DXVECTOR2>,
                      public writable_color_t<image_gauge_t>,
                      public writable_round_t<image_gauge_t>,
                      public writable_value_t<image_gauge_t, double>,
                      public writable_range_t<image_gauge_t, double>,
                      public writable_dir_t<image_gauge_t, directional_t> {
 public:
  image_gauge_t(int32_t image_id, directional_t dir, const D3DXVECTOR2& position, float scale,
                double alpha);
  ~image_gauge_t() override = default;

  void prepare(const draw::bone_t& context) override;

 protected:
  void image_changed() override;

 private:
  // Texture coordinates of the whole picture: left u, top v, right u, bottom v.
  float full_uv_[4] = {};
  uint32_t cached_value_;
};

}  // namespace velkor::widget
