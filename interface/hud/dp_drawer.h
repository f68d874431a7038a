#pragma once
// The DP block above the companion column: up to three cards of three gauge segments each, the
// newest card in front, and the value as a percentage beside them.
#include <array>
#include <cstdint>
#include <memory>

#include "interface/hud/eased_int.h"
#include "interface/hud/has_update_loss.h"
#include "interface/hud/movable_widgets_drawer.h"

namespace velkor::widget {
class image_box_t;
class image_gauge_t;
class image_text_t;
}  // namespace velkor::widget

namespace velkor::Interface {

class dp_drawer_t final : public movable_widgets_drawer_t, public has_update_loss_t {
 public:
  // Made off screen at (-300, 50); the maximum is the devil skills' unless given.
  dp_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, double hud_opacity);
  dp_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, double hud_opacity, std::int32_t maximum);
  ~dp_drawer_t() override;

  void show(bool immediate);
  // Slides off and removes itself.
  void hide(bool immediate);
  void set_dp(std::int32_t value, bool immediate);
  void refresh() { update_loss(); }
  void update_loss() override;
  void advance(const inputter::state_t& state) override;

  // The number of cards the shown value fills, 1 to 3.
  std::int32_t cards_shown() const;

  eased_int_t dp;
  std::int32_t maximum;
  std::int32_t per_card;
  std::int32_t percent_base;
  std::shared_ptr<widget::image_box_t> frame;
  std::array<std::shared_ptr<widget::image_box_t>, 3> cards;
  std::array<std::shared_ptr<widget::image_gauge_t>, 9> segments;
  std::shared_ptr<widget::image_text_t> percentage;
  // 0 hidden, -1 shown, positive while a delayed hide is pending.
  double hide_countdown = 0.0;
};

// The DP maximum: the highest value of the devil-skill list at level 99, built once per run.
std::int32_t dp_maximum();

}  // namespace velkor::Interface
