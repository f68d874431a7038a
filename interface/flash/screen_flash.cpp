/*
 * Runs a white box through fade-in, hold and fade-out, then ends itself. The state machine in
 * advance falls through from one phase to the next when a duration has run out, so phases of zero
 * length cost no frame. Each phase sets its duration and clears the elapsed time on entry.
 */
#include "interface/flash/screen_flash.h"

#include <algorithm>

#include "scene/core/core.h"
#include "widget/solid_box.h"

namespace velkor::Interface {
namespace {

constexpr std::int32_t kFlashKey = 0x7ffffffc;
constexpr float kFlashDepth = 1.0f;
constexpr float kLayoutWidth = 1280.0f;
constexpr float kLayoutHeight = 720.0f;

double flash_fade_in_time(ScreenFlashSpeed speed) { return speed == screen_flash_instant ? 0.0 : 0.1; }

double flash_hold_time(ScreenFlashSpeed speed) {
  if (speed == screen_flash_slow) return 0.3;
  return speed == screen_flash_quick ? 0.1 : 0.0;
}

}  // namespace

white_t::white_t(ScreenFlashSpeed speed, double fade_out)
    : speed(speed),
      fade_out(fade_out),
      box(std::make_shared<widget::solid_box_t>(widget::rect_t{0.0f, 0.0f, kLayoutWidth, kLayoutHeight}, 0xFFFFFFFFu,
                                                0.0)) {
  box->set_order(kFlashKey, kFlashDepth);
}

white_t::~white_t() = default;

void white_t::advance(const inputter::state_t& frame) {
  if (!frame.running) return;
  elapsed += frame.elapsed;
  switch (state) {
    case start:
      duration = flash_fade_in_time(speed);
      // The first frame's time is dropped, so a timed fade-in begins at alpha 0.
      elapsed = 0.0;
      state = fading_in;
      [[fallthrough]];
    case fading_in:
      // A zero duration means full white at once and avoids dividing by zero.
      box->set_alpha(duration == 0.0 ? 1.0 : std::clamp(elapsed / duration, 0.0, 1.0));
      if (duration > elapsed) return;
      duration = flash_hold_time(speed);
      // Overshoot is discarded: a 0.1 s fade-in ended at 0.13 s starts the hold at 0, not 0.03.
      elapsed = 0.0;
      state = holding;
      [[fallthrough]];
    case holding:
      // With a zero hold this is 0 < 0, so the same frame goes on to the fade-out.
      if (elapsed < duration) return;
      duration = fade_out;
      elapsed = 0.0;
      state = fading_out;
      [[fallthrough]];
    case fading_out:
      // With a fade-out of 0.5 s, 0.2 s elapsed gives alpha 0.6.
      box->set_alpha(duration == 0.0 ? 0.0 : std::clamp(1.0 - elapsed / duration, 0.0, 1.0));
      if (duration > elapsed) return;
      state = done;
      [[fallthrough]];
    case done:
      suicide();
      return;
  }
}

std::weak_ptr<white_t> playScreenFlash(core::core_t& core, ScreenFlashSpeed speed, double fade_out) {
  auto flash = std::make_shared<white_t>(speed, fade_out);
  core.draws->insert(flash->box);
  core.advancers->insert(flash);
  // The draw and advance lists take the box and the flash; this list owns the flash once the local
  // reference is gone.
  core.owned->attach(flash);
  return flash;
}

}  // namespace velkor::Interface
