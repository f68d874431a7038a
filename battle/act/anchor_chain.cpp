/*
 * Makes wait nodes off a chain's start node and returns the same node when a duration is asked for
 * again.
 */
#include "battle/act/anchor_chain.h"

#include <cmath>

#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {

std::pmr::memory_resource* anchor_pool() { return driver::node_pool(); }

std::shared_ptr<driver::node_t> cached_wait_time(anchor_chain_t& chain, double seconds) {
  if (std::isnan(seconds)) return chain.iface->wait_time(*chain.start, seconds);
  // The lookup inserts an empty entry, which is filled in place below.
  std::shared_ptr<driver::node_t>& anchor = chain.anchors[seconds];
  if (!anchor) anchor = chain.iface->wait_time(*chain.start, seconds);
  return anchor;
}

}  // namespace velkor::battle::act
