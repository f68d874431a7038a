/*
 * Sizes one appearance object to the placed rectangle and renders it at the box's top left corner,
 * so a successful placement has to come before drawing for the frame to match the box.
 */
#include "widget/frame_box.h"

#include <algorithm>

#include "menu2/frame_appearance.h"
#include "menu2/draw_state_guards.h"

namespace velkor::widget {

namespace detail {

frame_box_t<void>::frame_box_t() {
  const float size[2] = {0.0f, 0.0f};
  appearance_ = std::make_shared<menu2::CStandardFrameAppearance>(size);
  if (game_screen_flag) appearance_->blur_behind = 1;
}

frame_box_t<void>::~frame_box_t() = default;

void frame_box_t<void>::place_frame(const draw::bone_t& context, const rect_t& rect) {
  if (!place(context, rect) || !appearance_) return;
  const float size[2] = {width_, height_};
  appearance_->SetSize(size);
}

void frame_box_t<void>::draw_frame(double alpha) {
  const double a = std::min(alpha, 1.0);
  // The negated test also stops a NaN opacity, which std::min passes on here and a check for a <=
  // 0 would let through.
  if (!(a > 0.0) || !appearance_) return;
  appearance_->SetAlpha(static_cast<float>(a));
  const menu2::CDrawStateGuard guard(false);
  menu2::SAppearanceParam param = menu2::MakeParam(left_, top_);
  appearance_->Render(param);
}

}  // namespace detail

frame_box_t::frame_box_t(const rect_t& rect) { rect_ = rect; }

}  // namespace velkor::widget
