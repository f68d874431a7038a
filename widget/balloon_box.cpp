/*
 * Sizes a balloon around the box's rectangle in the prepare step and draws it, with an optional
 * blurred backdrop, in the draw step. Both steps do nothing without a balloon, and the backdrop
 * rectangle is refreshed only while bokeh_ is on.
 */
#include "widget/balloon_box.h"

#include <algorithm>

#include "device/text/balloon.h"
#include "menu2/bokeh.h"
#include "vlib/math/rounding.h"

namespace velkor::widget {

namespace {

constexpr uint32_t kBareBalloonFlags = 0x04010004;
constexpr int kBackdropMargin = 12;

}  // namespace

namespace detail {

balloon_box_t<void>::balloon_box_t()
    : balloon_(CreateBalloonBox(0, 0, 0, 0, nullptr, nullptr, kBareBalloonFlags)) {}

balloon_box_t<void>::~balloon_box_t() = default;

void balloon_box_t<void>::place_balloon(const draw::bone_t& context, const rect_t& rect) {
  if (!place(context, rect) || !balloon_) return;
  const int w = truncate_to_int32(width_);
  const int h = truncate_to_int32(height_);
  const int cx = truncate_to_int32(round_half_even(width_ * 0.5f + left_));
  const int cy = truncate_to_int32(round_half_even(height_ * 0.5f + top_));
  const int rows = (balloon_->flags & CBalloon::kCompact) ? 2 : 3;
  // The frame adds two cells across and two or three rows down around the content.
  balloon_->rect = {0, 0, w + 2 * balloon_->CellWidth(), h + rows * balloon_->CellHeight()};
  balloon_->Place();
  balloon_->anchorX = cx;
  balloon_->anchorY = cy;
  // Keeps the size left by the first Place but returns to the origin, so the second Place starts
  // afresh with the anchor set.
  balloon_->rect = {0, 0, balloon_->rect.right - balloon_->rect.left, balloon_->rect.bottom - balloon_->rect.top};
  balloon_->Place();
  if (bokeh_) {
    // A width of 200 gives 112, so the backdrop spans 224 around the centre.
    const int a = truncate_to_int32(width_ * 0.5 + kBackdropMargin);
    const int b = truncate_to_int32(height_ * 0.5 + kBackdropMargin);
    backdrop_rect_ = {cx - a, cy - b, cx + a, cy + b};
  }
}

void balloon_box_t<void>::draw_balloon(double alpha) {
  const double a = std::min(alpha, 1.0);
  // The negated test also turns away a NaN alpha.
  if (!(a > 0.0) || !balloon_) return;
  if (bokeh_) menu2::DrawBokeh(backdrop_, &backdrop_rect_, static_cast<float>(2.0 * a));
  balloon_->flags &= ~CBalloon::kHidden;
  // Alpha 0.5 gives 127, hence 0x7FFFFFFF.
  balloon_->color = (static_cast<uint32_t>(a * 255.0) << 24) | 0x00FFFFFFu;
  balloon_->Draw();
  balloon_->flags |= CBalloon::kHidden;
}

}  // namespace detail

balloon_box_t::balloon_box_t(const rect_t& rect) { rect_ = rect; }

balloon_box_t* balloon_box_t::set_bokeh(bool on) {
  if (on != bokeh_) {
    bokeh_ = on;
    // Signals a geometry change, since backdrop_rect_ is filled only during placement.
    ++geometry_revision;
    if (!on) backdrop_.reset();
  }
  return this;
}

}  // namespace velkor::widget
