#pragma once
// What the frame and balloon boxes share: they hand a screen rectangle to a drawer of their
// own, so they take only the scale and translation of the context's transform (never its
// rotation) and round their size and corner to whole pixels.
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/draw.h"
#include "widget/widget_base.h"

namespace velkor::widget {

// Set once the camp or the battle view's head-up display exists; nothing clears it. Frames made
// while it is set blur what lies behind them.
extern bool game_screen_flag;

namespace detail {

class screen_box_t : public draw::node_t, public virtual base_t {
 public:
  // Drawn size and top-left corner in whole screen pixels, as of the last prepare.
  float drawn_width() const { return width_; }
  float drawn_height() const { return height_; }
  float drawn_left() const { return left_; }
  float drawn_top() const { return top_; }

 protected:
  screen_box_t();
  ~screen_box_t() override = default;

  // Places `rect` under the context; true when the drawn size or corner was worked out again.
  bool place(const draw::bone_t& context, const rect_t& rect);

  float width_ = 0.0f;
  float height_ = 0.0f;
  float left_ = 0.0f;
  float top_ = 0.0f;
  D3DXVECTOR3 scale_{1.0f, 1.0f, 1.0f};
  D3DXVECTOR3 translation_{0.0f, 0.0f, 0.0f};
  uint32_t cached_geometry_;
};

}  // namespace detail

}  // namespace velkor::widget
