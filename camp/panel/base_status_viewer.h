#pragma once
// A framed side panel: the root placed at the rectangle's corner with a frame box of its size.
#include <memory>

#include "camp/panel/base_viewer.h"
#include "widget/widget_base.h"

namespace velkor::widget {
class frame_box_t;
}

namespace velkor::camp {

class base_status_viewer_t : public base_viewer_t {
 public:
  // An empty rectangle builds no frame.
  base_status_viewer_t(std::weak_ptr<base_viewer_t> self, system_t& system, const widget::rect_t& rect);
  ~base_status_viewer_t() override;

  float width() const { return width_; }
  const std::shared_ptr<widget::frame_box_t>& frame() const { return frame_; }

 private:
  float width_;
  std::shared_ptr<widget::frame_box_t> frame_;
};

}  // namespace velkor::camp
