/*
 * A non-template base owns the appearance, and a template layer over it reads the rectangle and
 * alpha of the finished widget. prepare passes the rectangle on for placing, and draw passes the
 * widget's alpha multiplied by the context's. Another framed widget can reuse both by supplying
 * rect and alpha.
 */
#pragma once
// A window frame drawn by a standard frame appearance over the box's screen rectangle.
#include <memory>

#include "widget/screen_box.h"
#include "widget/widget_base.h"

namespace menu2 {
class CStandardFrameAppearance;
}

namespace velkor::widget {

namespace detail {

template <class Widget>
class frame_box_t;

template <>
class frame_box_t<void> : public screen_box_t {
 public:
  const std::shared_ptr<menu2::CStandardFrameAppearance>& appearance() const { return appearance_; }

 protected:
  frame_box_t();
  ~frame_box_t() override;

  void place_frame(const draw::bone_t& context, const rect_t& rect);
  void draw_frame(double alpha);

  std::shared_ptr<menu2::CStandardFrameAppearance> appearance_;
};

// Widget has to be the class deriving from this one, as the static casts below turn this object
// into it without a check.
template <class Widget>
class frame_box_t : public frame_box_t<void> {
 public:
  void prepare(const draw::bone_t& context) override {
    place_frame(context, static_cast<const Widget&>(*this).rect());
  }
  void draw(const draw::bone_t& context) override {
    draw_frame(static_cast<const Widget&>(*this).alpha() * context.alpha);
  }

 protected:
  ~frame_box_t() override = default;
};

}  // namespace detail

class frame_box_t : public detail::frame_box_t<frame_box_t>,
                    public writable_rect_t<frame_box_t>,
                    public writable_alpha_t<frame_box_t> {
 public:
  explicit frame_box_t(const rect_t& rect);
  ~frame_box_t() override = default;
};

}  // namespace velkor::widget
