#pragma once
// Timelines let the presentation orders place commands at offsets in seconds from a common
// anchor: every offset hangs after one wait of that length behind the anchor.
#include <map>
#include <memory>

namespace velkor::driver {
class node_t;
}

namespace velkor::Interface {

class view_facade_t;

struct timeline_t {
  std::map<double, std::shared_ptr<driver::node_t>> cache;
  view_facade_t* facade = nullptr;
  std::shared_ptr<driver::node_t> anchor;
};

// The wait that finishes `seconds` after the timeline's anchor, made once per offset.
std::shared_ptr<driver::node_t> cached_wait_time(timeline_t& timeline, double seconds);
// Moves both anchors `seconds` on (the second timeline first) and forgets both caches.
void restart_timelines(timeline_t& first, timeline_t& second, double seconds, view_facade_t& facade);
// The second chain goes on once the first chain has passed this point; the handle of the second
// chain's wait is returned.
std::shared_ptr<driver::node_t> join_timelines(view_facade_t& facade, driver::node_t& first_chain,
                                               driver::node_t& second_chain);

}  // namespace velkor::Interface
