/*
 * Places waits behind a movable anchor and ties two command chains together through the lifetime
 * of a token.
 */
#include "interface/command/timeline.h"

#include <cmath>

#include "interface/view/view_facade.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {

std::shared_ptr<driver::node_t> cached_wait_time(timeline_t& timeline, double seconds) {
  // NaN orders against nothing, so it cannot key the cache: such a wait is made each time.
  if (std::isnan(seconds)) return timeline.anchor->push(timeline.facade->wait_time(seconds));
  // A new offset gets an empty entry, filled just below. Keys compare exactly, so 0.1 + 0.2 and
  // 0.3 get separate waits.
  std::shared_ptr<driver::node_t>& entry = timeline.cache[seconds];
  if (!entry) entry = timeline.anchor->push(timeline.facade->wait_time(seconds));
  return entry;
}

void restart_timelines(timeline_t& first, timeline_t& second, double seconds, view_facade_t& facade) {
  for (timeline_t* timeline : {&second, &first}) timeline->anchor = timeline->anchor->push(facade.wait_time(seconds));
  // The cached waits hang behind the old anchors and would give offsets from the wrong start.
  first.cache.clear();
  second.cache.clear();
}

std::shared_ptr<driver::node_t> join_timelines(view_facade_t& facade, driver::node_t& first_chain,
                                               driver::node_t& second_chain) {
  auto token = std::make_shared<int>(0);
  // Taken before the token is moved into the release, which then holds the only reference; letting
  // go of it is what ends the second chain's wait.
  const std::weak_ptr<void> watched = token;
  facade.release(first_chain, std::move(token));
  return facade.wait_watch(second_chain, watched);
}

}  // namespace velkor::Interface
