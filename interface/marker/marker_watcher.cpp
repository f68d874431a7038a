/*
 * Waits frame by frame until an actor's marker has no live hide handle, then runs one marker
 * update and ends itself. A view with a core drives the watcher through its advancers.
 */
#include "interface/marker/marker_watcher.h"

#include "interface/marker/marker_update.h"
#include "interface/view/implement.h"
#include "scene/core/core.h"

namespace velkor::Interface {

std::shared_ptr<marker_t::watcher_t> marker_t::watcher_t::start(actor_t& actor, implement_t& view) {
  std::shared_ptr<watcher_t> watcher = pre_shared::make<watcher_t>(actor.weak_from_this(), &actor.marker, &view);
  if (view.core != nullptr) {
    view.core->advancers->insert(std::static_pointer_cast<advancer::node_t>(watcher));
    view.core->owned->attach(watcher);
  }
  return watcher;
}

marker_t::watcher_t::watcher_t(std::weak_ptr<watcher_t> self, std::weak_ptr<actor_t> actor, marker_t* marker,
                               implement_t* view)
    : enable_pre_shared_from_this(std::move(self)), actor(std::move(actor)), marker(marker), view(view) {}

void marker_t::watcher_t::advance(const inputter::state_t&) {
  // marker is a raw pointer into the actor, so it may be touched only while the actor lives.
  if (actor.expired()) {
    suicide();
    return;
  }
  drop_expired_hides(*marker);
  if (!marker->hide_list.empty()) return;
  bool& blind = markers_blind();
  // The switch is shared program-wide, so its old value returns right after the update.
  const bool was_blind = blind;
  blind = false;
  update_marker(*marker, *view);
  blind = was_blind;
  suicide();
}

}  // namespace velkor::Interface
