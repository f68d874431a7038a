/*
 * Drives a picture's alpha through a repeating cycle of four phases by frame time. The constructor
 * enters the picture for drawing, registers the overlay for advancing and attaches it to the
 * core's owner list. The show and hide templates set shown, but advance reads it only while
 * holding or pausing, so a hide never cuts a fade short.
 */
#include "interface/hud/override_image.h"

#include "scene/core/core.h"
#include "widget/image_box.h"

namespace velkor::Interface {

std::shared_ptr<widget::image_box_t> make_screen_picture(core::core_t& core, std::int32_t image, std::int32_t priority,
                                                         double alpha) {
  auto picture = std::make_shared<widget::image_box_t>(image, D3DXVECTOR2(640.0f, 360.0f), 1.0f, 1.0);
  picture->set_order(priority, 1.0f);
  picture->set_alpha(alpha);
  core.draws->insert(std::static_pointer_cast<draw::node_t>(picture));
  return picture;
}

// The picture is built from alpha, so alpha must stay declared before picture in the class to be
// 0.0 by then.
override_image_t::override_image_t(std::weak_ptr<override_image_t> self, core::core_t& core, std::int32_t image,
                                   std::int32_t priority)
    : pre_shared::enable_pre_shared_from_this<override_image_t>(std::move(self)),
      picture(make_screen_picture(core, image, priority, alpha)) {
  const std::shared_ptr<override_image_t> shared = shared_from_this();
  core.advancers->insert(std::static_pointer_cast<advancer::node_t>(shared));
  core.owned->attach(shared);
}

override_image_t::~override_image_t() = default;

void override_image_t::on_show(core::core_t&) {}
void override_image_t::on_hide() {}

void override_image_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  phase_time += state.elapsed;
  switch (phase) {
    case fading_in:
      if (phase_time < fade_in_time) {
        // 0.3 s into the 0.75 s fade gives an alpha of 0.4.
        alpha = phase_time / fade_in_time;
      } else {
        alpha = 1.0;
        // Time beyond the end of a phase is dropped, not carried into the next one.
        phase_time = 0.0;
        phase = holding;
      }
      break;
    case holding:
      if (!shown || phase_time >= hold_time) {
        phase = fading_out;
        phase_time = 0.0;
      }
      // Alpha does not change in this phase, so the picture needs no update.
      return;
    case fading_out:
      if (phase_time < fade_out_time) {
        alpha = 1.0 - phase_time / fade_out_time;
      } else {
        alpha = 0.0;
        phase_time = 0.0;
        phase = pausing;
      }
      break;
    case pausing:
      // Ending only here means the picture is already invisible; a new show before this point lets
      // the cycle go on.
      if (!shown) {
        suicide();
      } else if (phase_time >= pause_time) {
        phase = fading_in;
        phase_time = 0.0;
      }
      return;
  }
  if (picture) picture->set_alpha(alpha);
}

}  // namespace velkor::Interface
