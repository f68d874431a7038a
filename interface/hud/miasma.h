#pragma once
// The miasma tint: a permanent full-screen picture whose opacity rolls toward the level's
// configured fraction. Made on the first level the cockpit sets; it never ends by itself.
#include <cstdint>
#include <memory>

#include "interface/hud/eased_int.h"
#include "scene/node/advancer.h"
#include "scene/node/pre_shared.h"
#include "scene/node/suicider.h"

namespace velkor::core {
class core_t;
}

namespace velkor::widget {
class image_box_t;
}

namespace velkor::Interface {

class miasma_t : public suicider::node_t,
                 public advancer::node_t,
                 public pre_shared::enable_pre_shared_from_this<miasma_t> {
 public:
  static constexpr std::int32_t image = 1301;
  static constexpr std::int32_t priority = 3;
  static constexpr double step_scale = 0.2;

  miasma_t(std::weak_ptr<miasma_t> self, core::core_t& core);
  ~miasma_t() override;

  // Levels past the configured ones, negative ones included, take the last.
  void set_level(std::int32_t level, bool immediate);
  void advance(const inputter::state_t& state) override;

  eased_int_t opacity;
  bool dirty = false;
  std::shared_ptr<widget::image_box_t> picture;

 private:
  void update_picture();
};

// The opacity target 0..255 of a miasma level from the battle configuration.
std::int32_t miasma_opacity(std::int32_t level);

}  // namespace velkor::Interface
