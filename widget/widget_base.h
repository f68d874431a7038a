#pragma once
// The widget base and its property mix-ins. Every widget counts effective changes of its
// properties in three revision counters; its prepare rebuilds what it caches only when a counter
// moved. A data mix-in holds a property, the writable template of the same stem adds the setter,
// which stores and bumps only on a change and returns the widget for chaining.
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::widget {

class base_t {
 public:
  virtual ~base_t() = default;

  uint32_t geometry_revision = 0;  // position, scale, rectangle, image
  uint32_t value_revision = 0;     // gauge value and range, text, alignment of texts
  uint32_t colour_revision = 0;    // colour, opacity
};

enum class directional_t : int32_t { up = 0, right = 1, down = 2, left = 3 };

struct rect_t {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  bool operator==(const rect_t&) const = default;
};

namespace detail {

// The widget a mix-in belongs to; null when `base` is part of another class.
template <class Widget>
Widget* self_of(base_t* base) {
  return dynamic_cast<Widget*>(base);
}

template <class T>
bool store_if_changed(T& stored, const T& value, uint32_t& revision) {
  if (stored == value) return false;
  stored = value;
  ++revision;
  return true;
}

}  // namespace detail

class readable_position_t {
 public:
  const D3DXVECTOR2& position() const { return position_; }

 protected:
  D3DXVECTOR2 position_{0.0f, 0.0f};
};

template <class Widget>
class writable_position_t : public virtual base_t, public readable_position_t {
 public:
  Widget* set_position(const D3DXVECTOR2& position) {
    detail::store_if_changed(position_, position, geometry_revision);
    return detail::self_of<Widget>(this);
  }
};

// One factor (float) or a factor per axis (D3DXVECTOR2).
template <class Scale>
class readable_scale_t {
 public:
  const Scale& scale() const { return scale_; }

 protected:
  Scale scale_{};
};

template <class Widget, class Scale>
class writable_scale_t : public virtual base_t, public readable_scale_t<Scale> {
 public:
  Widget* set_scale(const Scale& scale) {
    detail::store_if_changed(this->scale_, scale, geometry_revision);
    return detail::self_of<Widget>(this);
  }
};

class readable_rect_t {
 public:
  const rect_t& rect() const { return rect_; }

 protected:
  rect_t rect_;
};

template <class Widget>
class writable_rect_t : public virtual base_t, public readable_rect_t {
 public:
  Widget* set_rect(const rect_t& rect) {
    detail::store_if_changed(rect_, rect, geometry_revision);
    return detail::self_of<Widget>(this);
  }
};

class readable_alpha_t {
 public:
  double alpha() const { return alpha_; }

 protected:
  double alpha_ = 1.0;  // 1.0 opaque
};

template <class Widget>
class writable_alpha_t : public virtual base_t, public readable_alpha_t {
 public:
  Widget* set_alpha(double alpha) {
    detail::store_if_changed(alpha_, alpha, colour_revision);
    return detail::self_of<Widget>(this);
  }
};

class readable_color_t : public readable_alpha_t {
 public:
  D3DCOLOR color() const { return color_; }

 protected:
  D3DCOLOR color_ = 0xFFFFFFFF;
};

template <class Widget>
class writable_color_t : public virtual base_t, public readable_color_t {
 public:
  Widget* set_color(D3DCOLOR color) {
    detail::store_if_changed(color_, color, colour_revision);
    return detail::self_of<Widget>(this);
  }
  Widget* set_alpha(double alpha) {
    detail::store_if_changed(alpha_, alpha, colour_revision);
    return detail::self_of<Widget>(this);
  }
};

class readable_round_t {
 public:
  bool round() const { return round_; }

 protected:
  bool round_ = false;
};

template <class Widget>
class writable_round_t : public virtual base_t, public readable_round_t {
 public:
  Widget* set_round(bool round) {
    detail::store_if_changed(round_, round, geometry_revision);
    return detail::self_of<Widget>(this);
  }
};

template <class Value>
class readable_value_t {
 public:
  const Value& value() const { return value_; }

 protected:
  Value value_{};
};

template <class Widget, class Value>
class writable_value_t : public virtual base_t, public readable_value_t<Value> {
 public:
  Widget* set_value(const Value& value) {
    detail::store_if_changed(this->value_, value, value_revision);
    return detail::self_of<Widget>(this);
  }
};

template <class Value>
class readable_range_t {
 public:
  const Value& minimum() const { return minimum_; }
  const Value& maximum() const { return maximum_; }

 protected:
  Value minimum_ = Value(0);
  Value maximum_ = Value(1);
};

template <class Widget, class Value>
class writable_range_t : public virtual base_t, public readable_range_t<Value> {
 public:
  Widget* set_range(const Value& minimum, const Value& maximum) {
    if (this->minimum_ != minimum || this->maximum_ != maximum) {
      this->minimum_ = minimum;
      this->maximum_ = maximum;
      ++value_revision;
    }
    return detail::self_of<Widget>(this);
  }
};

template <class Direction>
class readable_dir_t {
 public:
  const Direction& dir() const { return dir_; }

 protected:
  Direction dir_{};
};

// Nothing changes a direction after construction; it moves the geometry revision so that a
// change would still reach the next prepare.
template <class Widget, class Direction>
class writable_dir_t : public virtual base_t, public readable_dir_t<Direction> {
 public:
  Widget* set_dir(const Direction& dir) {
    detail::store_if_changed(this->dir_, dir, geometry_revision);
    return detail::self_of<Widget>(this);
  }
};

class readable_width_t {
 public:
  float width() const { return width_; }

 protected:
  float width_ = 1.0f;
};

// Read at draw time, so no counter moves.
template <class Widget>
class writable_width_t : public virtual base_t, public readable_width_t {
 public:
  Widget* set_width(float width) {
    width_ = width;
    return detail::self_of<Widget>(this);
  }
};

// Horizontal and vertical alignment; what the values mean belongs to the text that uses them.
struct align_t {
  int32_t horizontal = 0;
  int32_t vertical = 0;

  bool operator==(const align_t&) const = default;
};

class readable_align_t {
 public:
  const align_t& align() const { return align_; }

 protected:
  align_t align_;
};

// A new alignment lays the text out again, so it moves the value revision.
template <class Widget>
class writable_align_t : public virtual base_t, public readable_align_t {
 public:
  Widget* set_align(int32_t horizontal, int32_t vertical) {
    detail::store_if_changed(align_, align_t{horizontal, vertical}, value_revision);
    return detail::self_of<Widget>(this);
  }
};

}  // namespace velkor::widget
