#pragma once
// The silence overlay of the battle's anacoustic state: its picture pulses while shown, and the
// game's sound stays ducked while it holds a mute token.
#include <cstdint>
#include <memory>

#include "interface/hud/override_image.h"

namespace velkor::Interface {

class anacoustic_t : public override_image_t {
 public:
  static constexpr std::int32_t image = 1302;
  static constexpr std::int32_t priority = 5;

  anacoustic_t(std::weak_ptr<anacoustic_t> self, core::core_t& core);
  ~anacoustic_t() override;

  void on_show(core::core_t& core) override;
  void on_hide() override;

  std::shared_ptr<int> mute_token;
};

}  // namespace velkor::Interface
