/*
 * Runs two countdowns from each show, one for a single sound and one for the repeating alarm, and
 * keeps references to the latest alarm sounds so that hiding or destruction can fade them.
 */
#include "interface/hud/alert.h"

#include <utility>

#include "interface/hud/alert_sound_fade.h"

namespace velkor::Interface {

alert_t::alert_t(std::weak_ptr<alert_t> self, core::core_t& core)
    : override_image_t(std::move(self), core, image, priority) {}

alert_t::~alert_t() { fade_out_sounds(alarm_sounds); }

void alert_t::on_show(core::core_t&) {
  sound_countdown = sound_delay;
  alarm_countdown = alarm_delay;
}

void alert_t::on_hide() { fade_out_sounds(alarm_sounds); }

void alert_t::advance(const inputter::state_t& state) {
  override_image_t::advance(state);
  if (!state.running) return;
  sound_countdown -= state.elapsed;
  if (sound_countdown <= 0.0) {
    // Too large to count down to zero, so this sound waits for the next on_show.
    sound_countdown = std::numeric_limits<double>::max();
    sound::play("ef026", 1.0f, 0.0f, nullptr);
  }
  alarm_countdown -= state.elapsed;
  if (alarm_countdown <= 0.0 && shown) {
    alarm_countdown = alarm_period;
    sound::keep_list_t started;
    sound::play("sc700", 1.0f, 0.0f, &started);
    // The new references take their place before those of the previous alarm are released.
    std::swap(alarm_sounds, started);
    release_sounds(started);
  }
}

}  // namespace velkor::Interface
