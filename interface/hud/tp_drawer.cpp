/*
 * Shows the TP as a frame and a number that rolls towards its value. Both widgets start at opacity
 * 0 and appear through show, which the constructor calls on request and update_loss calls later.
 * advance steps the value and rewrites the number when a step reports a change.
 */
#include "interface/hud/tp_drawer.h"

#include "interface/hud/gauge_rules.h"
#include "scene/core/core.h"
#include "widget/image_box.h"
#include "widget/image_text.h"

namespace velkor::Interface {

namespace {

constexpr std::int32_t kTpFrameImage = 1103;
constexpr std::int32_t kTpNumberFont = 5;

}  // namespace

tp_drawer_t::tp_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, std::int32_t tp_value,
                         std::int32_t max_tp, bool show_now)
    : widgets_drawer_t(std::move(self), core, kStatusDrawOrder),
      frame(std::make_shared<widget::image_box_t>(kTpFrameImage, D3DXVECTOR2(0.0f, 0.0f), 1.0f, 0.0)),
      number(std::make_shared<widget::image_text_t>(kTpNumberFont, D3DXVECTOR2(-38.0f, 24.0f), 1.0f, 0.0)) {
  bone.matrix = graphic::translation_matrix(1280.0f, 10.0f);
  number->set_align(1, 1);
  tp.set(clamp_tp(tp_value, max_tp), false);
  add_child(frame);
  add_child(number);
  // The aliasing pointer shares ownership with the drawer's own handle; weak_this is typed to a
  // base that is no advancer node, so a plain pointer cast would not do.
  core.advancers->insert(std::shared_ptr<advancer::node_t>(weak_this.lock(), static_cast<advancer::node_t*>(this)));
  if (!show_now) return;
  number->set_number(static_cast<std::uint32_t>(tp.truncated()));
  show();
}

tp_drawer_t::~tp_drawer_t() = default;

void tp_drawer_t::show() {
  frame->set_alpha(1.0);
  number->set_alpha(hud_opacity);
}

void tp_drawer_t::advance(const inputter::state_t& state) {
  if (state.running && tp.step(state.elapsed))
    number->set_number(static_cast<std::uint32_t>(tp.truncated()));
}

}  // namespace velkor::Interface
