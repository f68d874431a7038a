/*
 * Fades widgets in and out by the clock and keeps them in a shared queue. A widget's step turns
 * the time since its last step into an opacity change, passes it on through apply_opacity and then
 * draws. hide only sets the fade's direction and rate; StepOverlayWidgets drops the widget later,
 * once it has faded.
 */
#include "device/sprite/overlay_widgets.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace {

constexpr double kOneFrame = 1.0 / 60.0;

}  // namespace

overlay_widget_t::overlay_widget_t(double fade_time) : last_time(std::numeric_limits<double>::quiet_NaN()) {
  fading = fade_time > kOneFrame;
  // Without a fade, step doesn't call apply_opacity until hide starts one, so a subclass has to
  // begin fully opaque by itself.
  rate = fading ? 1.0 / fade_time : std::numeric_limits<double>::max();
  opacity = fading ? 0.0 : 1.0;
}

void overlay_widget_t::hide(double fade_time) {
  if (!active) return;
  active = false;
  fading = fade_time > kOneFrame;
  if (fading) {
    // Opacity goes on from where it stands: hidden at 0.4 over 1 s, a widget is gone after 0.4 s
    // at speed 1.
    rate = 1.0 / fade_time;
  } else {
    rate = std::numeric_limits<double>::max();
    opacity = 0.0;
  }
  last_time = std::numeric_limits<double>::quiet_NaN();
}

bool overlay_widget_t::step(double now, double speed) {
  // The first step sees the smallest positive time difference.
  if (std::isnan(last_time)) last_time = std::nextafter(now, -std::numeric_limits<double>::infinity());
  const double elapsed = speed * (now - last_time);
  last_time = now;
  if (fading && elapsed > 0.0) {
    const double change = elapsed * rate;
    if (active) {
      opacity += change;
      // Negated so that a not-a-number opacity also ends the fade.
      if (!(opacity < 1.0)) {
        opacity = 1.0;
        fading = false;
      }
    } else {
      opacity -= change;
      if (!(opacity > 0.0)) {
        opacity = 0.0;
        fading = false;
      }
    }
    apply_opacity();
  }
  if (!active && !fading) return true;
  draw_overlay();
  return false;
}

overlay_widget_queue_t& OverlayWidgetQueue() {
  static overlay_widget_queue_t queue;
  return queue;
}

void StepOverlayWidgets(double now, double speed) {
  overlay_widget_queue_t& queue = OverlayWidgetQueue();
  // By index and with the widget held: what a widget's draw calls may add to the queue.
  for (std::size_t index = 0; index < queue.size();) {
    // The size is read again each round, so a widget appended during a draw is stepped in this
    // same pass.
    const std::shared_ptr<overlay_widget_t> widget = queue[index];
    if (!widget || widget->step(now, speed)) {
      queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
      ++index;
    }
  }
}

void HideOverlayWidgets(double fade_time) {
  overlay_widget_queue_t& queue = OverlayWidgetQueue();
  for (auto at = queue.begin(); at != queue.end();) {
    if (!*at) {
      at = queue.erase(at);
      continue;
    }
    (*at)->hide(fade_time);
    ++at;
  }
}

bool AnyOverlayWidgetActive() {
  overlay_widget_queue_t& queue = OverlayWidgetQueue();
  for (auto at = queue.begin(); at != queue.end();) {
    if (!*at) {
      at = queue.erase(at);
      continue;
    }
    // A widget that is fading out is no longer active and doesn't count.
    if ((*at)->active) return true;
    ++at;
  }
  return false;
}
