#pragma once
// The floor number under the TP block in the top-right corner.
#include <cstdint>
#include <memory>

#include "interface/hud/widgets_drawer.h"

namespace velkor::widget {
class image_box_t;
class image_text_t;
}  // namespace velkor::widget

namespace velkor::Interface {

class floor_drawer_t final : public widgets_drawer_t {
 public:
  // Without show-now the block stays invisible.
  floor_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, std::int32_t floor, bool show_now);
  ~floor_drawer_t() override;

  std::shared_ptr<widget::image_box_t> frame;
  std::shared_ptr<widget::image_text_t> number;
  std::int32_t floor;
};

}  // namespace velkor::Interface
