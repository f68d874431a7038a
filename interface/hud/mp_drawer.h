#pragma once
// The MP block along the top edge: one pip per point of maximum MP, filled up to the current MP,
// and the MP as a rolling number; a consumed pip can be flashed.
#include <cstdint>
#include <memory>
#include <vector>

#include "interface/hud/eased_int.h"
#include "interface/hud/has_update_loss.h"
#include "interface/hud/widgets_drawer.h"
#include "scene/node/advancer.h"

namespace velkor::widget {
class image_box_t;
class image_text_t;
}  // namespace velkor::widget

namespace velkor::Interface {

inline constexpr std::int32_t kMpDrawOrder = 0x7FFF800D;

class mp_drawer_t final : public widgets_drawer_t, public has_update_loss_t, public advancer::node_t {
 public:
  // Made invisible; show-now shows the frame, the pips and the number at once.
  mp_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, std::int32_t mp, std::int32_t max_mp,
              bool show_now);
  ~mp_drawer_t() override;

  // Shows the frame and rebuilds every pip from the stored values.
  void show();
  void update_loss() override;
  void advance(const inputter::state_t& state) override;
  // The pip's picture swells and fades over it; the flash lives on the core.
  void mp_flash(std::int32_t pip, core::core_t& core);

  std::shared_ptr<widget::image_box_t> frame;
  std::vector<std::shared_ptr<widget::image_box_t>> pips;
  std::int32_t current;
  std::int32_t maximum;
  std::shared_ptr<widget::image_text_t> number;
  eased_int_t mp;
};

}  // namespace velkor::Interface
