/*
 * Adds a live handle to the marker's watch list, trimming from the back first. An expired handle
 * in front of a live one stays in the list, so readers must still check each entry.
 */
#include "interface/state/marker_watch.h"

#include "interface/actor/actor.h"

namespace velkor::Interface {

void watch_marker(actor_t& actor, const std::shared_ptr<const void>& handle) {
  if (!handle) return;
  std::vector<std::weak_ptr<const void>>& list = actor.marker.watch_list;
  while (!list.empty() && list.back().expired()) list.pop_back();
  list.push_back(handle);
}

}  // namespace velkor::Interface
