#pragma once
// The fading widgets shown over the scenario and whatever game mode lies beneath it (the
// battle's operation guide). They live in one process-wide queue, oldest first, independent of
// any game mode; the scenario's scene drawing steps and draws them every frame and drops those
// that have faded out.
#include <deque>
#include <memory>

class overlay_widget_t {
 public:
  // Fades in over `fade_time` seconds when it is above one frame (1/60 s), else shows at once.
  explicit overlay_widget_t(double fade_time);
  virtual ~overlay_widget_t() = default;
  overlay_widget_t(const overlay_widget_t&) = delete;
  overlay_widget_t& operator=(const overlay_widget_t&) = delete;

  // Starts fading out over `fade_time` (at once for one frame or less); nothing when not active.
  void hide(double fade_time);
  // One frame at process-clock time `now`, the fade running `speed` times as fast; draws the
  // widget and answers false while it shows, true once it has faded out.
  bool step(double now, double speed);

  bool fading = false;
  bool active = true;
  double rate = 0.0;  // opacity per second
  double opacity = 0.0;
  double last_time;   // NaN until the first step

 protected:
  virtual void apply_opacity() = 0;
  virtual void draw_overlay() = 0;
};

using overlay_widget_queue_t = std::deque<std::shared_ptr<overlay_widget_t>>;
overlay_widget_queue_t& OverlayWidgetQueue();

// Steps every widget front to back, dropping empty slots and widgets that have faded out.
void StepOverlayWidgets(double now, double speed);
// Empty slots are dropped; every active widget starts fading out.
void HideOverlayWidgets(double fade_time);
// Empty slots before the first active widget are dropped.
bool AnyOverlayWidgetActive();
