#pragma once
// A bare speech balloon framing the box's screen rectangle, optionally over a blurred backdrop.
#include <memory>

#include "platform/win/types.h"
#include "widget/screen_box.h"
#include "widget/widget_base.h"

class CBalloon;

namespace menu2 {
class CVirtual;
}

namespace velkor::widget {

namespace detail {

template <class Widget>
class balloon_box_t;

template <>
class balloon_box_t<void> : public screen_box_t {
 public:
  CBalloon* balloon() const { return balloon_.get(); }
  const platform::win::RECT& backdrop_rect() const { return backdrop_rect_; }
  const std::shared_ptr<menu2::CVirtual>& backdrop() const { return backdrop_; }
  bool bokeh() const { return bokeh_; }

 protected:
  balloon_box_t();
  ~balloon_box_t() override;

  void place_balloon(const draw::bone_t& context, const rect_t& rect);
  void draw_balloon(double alpha);

  std::unique_ptr<CBalloon> balloon_;
  platform::win::RECT backdrop_rect_{};
  std::shared_ptr<menu2::CVirtual> backdrop_;
  bool bokeh_ = false;
};

template <class Widget>
class balloon_box_t : public balloon_box_t<void> {
 public:
  void prepare(const draw::bone_t& context) override {
    place_balloon(context, static_cast<const Widget&>(*this).rect());
  }
  void draw(const draw::bone_t& context) override {
    draw_balloon(static_cast<const Widget&>(*this).alpha() * context.alpha);
  }

 protected:
  ~balloon_box_t() override = default;
};

}  // namespace detail

class balloon_box_t : public detail::balloon_box_t<balloon_box_t>,
                      public writable_rect_t<balloon_box_t>,
                      public writable_alpha_t<balloon_box_t> {
 public:
  explicit balloon_box_t(const rect_t& rect);
  ~balloon_box_t() override = default;

  // Switching the backdrop off lets its object go; the next draw with it on makes a new one.
  balloon_box_t* set_bokeh(bool on);
};

}  // namespace velkor::widget
