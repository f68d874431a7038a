#include "interface/hud/cockpit.h"

#include <utility>

#include "interface/hud/loss.h"
#include "interface/hud/manual.h"
#include "interface/view/implement.h"
#include "scene/node/pre_shared.h"
#include "widget/screen_box.h"

namespace velkor::Interface {

cockpit_t::cockpit_t(implement_t* owner) : owner(owner), core(owner ? owner->core : nullptr) {
  widget::game_screen_flag = true;
}

// Members go in reverse order of declaration: the overlays' weak slots first, the permanent
// drawers after them, the log's history last.
cockpit_t::~cockpit_t() = default;

namespace {

// The cockpit's fade while it is still attached to the core; an ended one counts as none.
std::shared_ptr<loss_t> live_loss(std::weak_ptr<loss_t>& slot) {
  std::shared_ptr<loss_t> fade = slot.lock();
  if (fade && fade->suicider::node_t::owner != nullptr) return fade;
  slot.reset();
  return nullptr;
}

}  // namespace

void cockpit_t::show_loss(bool hide, bool immediate) {
  std::shared_ptr<loss_t> fade = live_loss(loss);
  if (hide) {
    if (!fade) {
      fade = pre_shared::make<loss_t>(weak_from_this());
      loss = fade;
    }
    fade->set(false, immediate);
  } else if (fade) {
    fade->set(true, immediate);
  }
}

double cockpit_t::current_hud_opacity() const {
  const std::shared_ptr<loss_t> fade = loss.lock();
  return fade && fade->suicider::node_t::owner != nullptr ? fade->opacity : 1.0;
}

std::weak_ptr<manual_t> cockpit_t::open_manual(std::function<void()> on_finish) {
  if (core == nullptr) return {};
  return pre_shared::make<manual_t>(core, std::move(on_finish));
}

}  // namespace velkor::Interface
