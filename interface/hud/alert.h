#pragma once
// The alarm overlay of the battle's alert state: its picture pulses while shown, "ef026" sounds
// once 0.1 s after a show and the alarm "sc700" 2 s after it and then every 12 s. The alarm's
// sounds fade out when the overlay is hidden or ends.
#include <cstdint>
#include <limits>
#include <memory>

#include "device/sound/sound_play.h"
#include "interface/hud/override_image.h"

namespace velkor::Interface {

class alert_t : public override_image_t {
 public:
  static constexpr std::int32_t image = 1300;
  static constexpr std::int32_t priority = 4;
  static constexpr double sound_delay = 0.1;
  static constexpr double alarm_delay = 2.0;
  static constexpr double alarm_period = 12.0;

  alert_t(std::weak_ptr<alert_t> self, core::core_t& core);
  ~alert_t() override;

  void on_show(core::core_t& core) override;
  void on_hide() override;
  void advance(const inputter::state_t& state) override;

  double sound_countdown = std::numeric_limits<double>::max();
  double alarm_countdown = std::numeric_limits<double>::max();
  sound::keep_list_t alarm_sounds;
};

}  // namespace velkor::Interface
