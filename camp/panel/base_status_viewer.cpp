/*
 * Moves the inherited root to the rectangle's corner and fills it with a frame box, whose own
 * rectangle is therefore relative to that root.
 */
#include "camp/panel/base_status_viewer.h"

#include "widget/frame_box.h"

namespace velkor::camp {

base_status_viewer_t::base_status_viewer_t(std::weak_ptr<base_viewer_t> self, system_t& system,
                                           const widget::rect_t& rect)
    : base_viewer_t(std::move(self), system, kFramedPanelOrder), width_(rect.right - rect.left) {
  const float height = rect.bottom - rect.top;
  // frame_ stays null here, so callers of frame() must allow for that.
  if (width_ <= 0.0f && height <= 0.0f) return;
  root_->place(rect.left, rect.top);
  frame_ = keep(std::make_shared<widget::frame_box_t>(widget::rect_t{0.0f, 0.0f, width_, height}));
  frame_->set_alpha(1.0);
}

base_status_viewer_t::~base_status_viewer_t() = default;

}  // namespace velkor::camp
