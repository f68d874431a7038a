/*
 * Shows MP as a frame, a row of pips and a number. show builds the pips from the clamped values
 * stored at construction, while the number follows an eased value that advance steps. The HUD
 * opacity reaches the pips and the number but not the frame. mp_flash adds a swelling pip outside
 * the row, run by a node of its own that ends itself.
 */
#include "interface/hud/mp_drawer.h"

#include <algorithm>
#include <cmath>

#include "interface/hud/gauge_rules.h"
#include "scene/core/core.h"
#include "scene/node/suicider.h"
#include "widget/image_box.h"
#include "widget/image_text.h"

namespace velkor::Interface {

namespace {

constexpr std::int32_t kMpFrameImage = 1101;
constexpr std::int32_t kFilledPipImage = 1004;
constexpr std::int32_t kEmptyPipImage = 1003;
constexpr std::int32_t kMpNumberFont = 11;
constexpr double kFlashSeconds = 0.75;
// Pips past the right edge of the screen would never be seen; a damaged maximum must not build
// millions of them.
constexpr std::int32_t kMostPips = 82;

D3DXVECTOR2 pip_at(std::int32_t pip) {
  const pip_position_t at = mp_pip_position(pip);
  return {at.x, at.y};
}

// A flashed pip swells to four times its size while fading out, fast at first.
class flasher_t final : public advancer::node_t, public suicider::node_t {
 public:
  explicit flasher_t(std::shared_ptr<widget::image_box_t> picture) : picture(std::move(picture)) {}

  void advance(const inputter::state_t& state) override {
    if (!state.running) return;
    elapsed += state.elapsed;
    // Ending here keeps t below 1, so the alpha set further down stays above 0.
    if (elapsed >= duration) {
      suicide();
      return;
    }
    // The root makes the start fast: after a quarter of the time t is already 0.5, which gives
    // scale 2.5 and alpha 0.5.
    const double t = std::sqrt(elapsed / duration);
    const auto scale = static_cast<float>(1.0 + 3.0 * t);
    picture->set_scale(D3DXVECTOR2(scale, scale));
    picture->set_alpha(1.0 - t);
  }

  double elapsed = 0.0;
  double duration = kFlashSeconds;
  std::shared_ptr<widget::image_box_t> picture;
};

}  // namespace

mp_drawer_t::mp_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, std::int32_t mp_value,
                         std::int32_t max_mp, bool show_now)
    : widgets_drawer_t(std::move(self), core, kMpDrawOrder),
      frame(std::make_shared<widget::image_box_t>(kMpFrameImage, D3DXVECTOR2(0.0f, 0.0f), 1.0f, 0.0)),
      current(clamp_mp(mp_value, max_mp).value),
      maximum(clamp_mp(mp_value, max_mp).maximum),
      number(std::make_shared<widget::image_text_t>(kMpNumberFont, D3DXVECTOR2(82.0f, 23.0f), 1.0f, 0.0)) {
  bone.matrix = graphic::translation_matrix(280.0f, 10.0f);
  number->set_align(0, 1);
  // Set at once, so the number starts at the current MP instead of rolling up to it.
  mp.set(current, true);
  add_child(frame);
  add_child(number);
  core.advancers->insert(std::shared_ptr<advancer::node_t>(weak_this.lock(), static_cast<advancer::node_t*>(this)));
  // Without show_now the frame keeps alpha 0 and there are no pips until show is called.
  if (!show_now) return;
  number->set_number(static_cast<std::uint32_t>(mp.truncated()));
  show();
}

mp_drawer_t::~mp_drawer_t() = default;

void mp_drawer_t::show() {
  frame->set_alpha(1.0);
  // The old pips leave the child list first, so calling show again does not stack a second row on
  // them.
  for (const std::shared_ptr<widget::image_box_t>& pip : pips) children.remove(pip.get());
  pips.clear();
  for (std::int32_t i = 0; i < std::min(maximum, kMostPips); ++i) {
    // With current 3 and maximum 5, pips 0 to 2 are filled and 3 and 4 are empty.
    auto pip = std::make_shared<widget::image_box_t>(i < current ? kFilledPipImage : kEmptyPipImage, pip_at(i), 1.0f,
                                                     hud_opacity);
    // Has to come before the move, which leaves pip empty.
    add_child(pip);
    pips.push_back(std::move(pip));
  }
  number->set_alpha(hud_opacity);
}

void mp_drawer_t::update_loss() {
  for (const std::shared_ptr<widget::image_box_t>& pip : pips) pip->set_alpha(hud_opacity);
  number->set_alpha(hud_opacity);
}

void mp_drawer_t::advance(const inputter::state_t& state) {
  if (state.running && mp.step(state.elapsed))
    number->set_number(static_cast<std::uint32_t>(mp.truncated()));
}

void mp_drawer_t::mp_flash(std::int32_t pip, core::core_t& core) {
  auto flasher = std::make_shared<flasher_t>(
      std::make_shared<widget::image_box_t>(kFilledPipImage, pip_at(pip), 1.0f, 1.0));
  // The picture becomes a child of this drawer, while the flasher goes to the core's advancers and
  // owned nodes. The drawer keeps no pointer to the flasher, so several flashes can run at once.
  add_child(flasher->picture);
  core.advancers->insert(std::shared_ptr<advancer::node_t>(flasher, static_cast<advancer::node_t*>(flasher.get())));
  core.owned->attach(flasher);
}

}  // namespace velkor::Interface
