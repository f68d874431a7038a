#pragma once
// The TP block in the top-right corner: the TP as a rolling number.
#include <cstdint>
#include <memory>

#include "interface/hud/eased_int.h"
#include "interface/hud/has_update_loss.h"
#include "interface/hud/widgets_drawer.h"
#include "scene/node/advancer.h"

namespace velkor::widget {
class image_box_t;
class image_text_t;
}  // namespace velkor::widget

namespace velkor::Interface {

class tp_drawer_t final : public widgets_drawer_t, public advancer::node_t, public has_update_loss_t {
 public:
  // Made invisible; show-now shows the frame and the number at once.
  tp_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, std::int32_t tp, std::int32_t max_tp,
              bool show_now);
  ~tp_drawer_t() override;

  void show();
  void update_loss() override { show(); }
  void advance(const inputter::state_t& state) override;

  std::shared_ptr<widget::image_box_t> frame;
  std::shared_ptr<widget::image_text_t> number;
  eased_int_t tp;
};

}  // namespace velkor::Interface
