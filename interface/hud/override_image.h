#pragma once
// A full-screen picture that pulses while a floor-wide state is shown: 0.75 s fade-in, 0.5 s
// hold, 1.5 s fade-out and 1.5 s invisible, over and over. A hide skips the hold, lets the
// fade-out finish and ends the overlay in the pause. The overlay keeps itself alive through the
// core's owner list; the cockpit only watches it.
#include <cstdint>
#include <memory>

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

class override_image_t : public suicider::node_t,
                         public advancer::node_t,
                         public pre_shared::enable_pre_shared_from_this<override_image_t> {
 public:
  enum phase_t : std::int32_t { fading_in = 0, holding = 1, fading_out = 2, pausing = 3 };

  static constexpr double fade_in_time = 0.75;
  static constexpr double hold_time = 0.5;
  static constexpr double fade_out_time = 1.5;
  static constexpr double pause_time = 1.5;

  // The picture at the screen's centre, invisible until the first frame of the fade-in.
  override_image_t(std::weak_ptr<override_image_t> self, core::core_t& core, std::int32_t image,
                   std::int32_t priority);
  ~override_image_t() override;

  virtual void on_show(core::core_t& core);
  virtual void on_hide();
  void advance(const inputter::state_t& state) override;

  bool attached() const { return suicider::node_t::owner != nullptr; }

  phase_t phase = fading_in;
  bool shown = false;
  double phase_time = 0.0;
  double alpha = 0.0;
  std::shared_ptr<widget::image_box_t> picture;
};

// A full-screen picture at the screen's centre, at an alpha and draw priority, drawn by the core
// while the caller holds it.
std::shared_ptr<widget::image_box_t> make_screen_picture(core::core_t& core, std::int32_t image, std::int32_t priority,
                                                         double alpha);

// The slot's overlay, made anew when it is missing or has ended; shows it unless it is shown.
template <class Overlay>
std::shared_ptr<Overlay> show_override_image(std::weak_ptr<Overlay>& slot, core::core_t& core) {
  std::shared_ptr<Overlay> overlay = slot.lock();
  if (!overlay || !overlay->attached()) {
    overlay = pre_shared::make<Overlay>(core);
    slot = overlay;
  }
  if (!overlay->shown) {
    overlay->shown = true;
    overlay->on_show(core);
  }
  return overlay;
}

template <class Overlay>
void hide_override_image(const std::weak_ptr<Overlay>& slot) {
  const std::shared_ptr<Overlay> overlay = slot.lock();
  if (!overlay || !overlay->attached()) return;
  overlay->shown = false;
  overlay->on_hide();
}

}  // namespace velkor::Interface
