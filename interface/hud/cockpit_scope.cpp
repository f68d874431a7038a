// The cockpit's scope: one overlay per size class; a request of another size lets the current
// one fade out while a new one comes in.
#include "interface/hud/cockpit.h"
#include "interface/hud/scope.h"
#include "interface/view/implement.h"

namespace velkor::Interface {
namespace {

// The scope may outlive the view that asked for it; it then stays on the look-at point.
scope_focus_t view_focus(const std::weak_ptr<cockpit_t>& cockpit) {
  return {[cockpit] {
            const std::shared_ptr<cockpit_t> hud = cockpit.lock();
            return hud == nullptr || hud->owner == nullptr || hud->owner->is_regarding();
          },
          [cockpit] {
            const std::shared_ptr<cockpit_t> hud = cockpit.lock();
            return hud != nullptr && hud->owner != nullptr ? hud->owner->focus_offset() : D3DXVECTOR2(0.0f, 0.0f);
          }};
}

}  // namespace

void cockpit_t::scope(std::int32_t size, std::weak_ptr<const void> holder, bool show_now) {
  std::shared_ptr<scope_t> current = scope_overlay.lock();
  if (current && current->suicider::node_t::owner == nullptr) current.reset();
  if (current && current->size_class == size) {
    current->holders.push_back(std::move(holder));
    return;
  }
  if (current) current->holders.clear();
  if (core == nullptr) return;
  const std::shared_ptr<scope_t> made = scope_t::create(*core, view_focus(weak_from_this()), size, show_now);
  made->holders.push_back(std::move(holder));
  scope_overlay = made;
}

}  // namespace velkor::Interface
