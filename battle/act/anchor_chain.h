#pragma once
// A time line from a start node: whatever is hung on its wait for t seconds starts t seconds
// after the start node finished; equal durations share one wait. An action has two, the first
// carrying the user's motion and the second the camera, effects, sounds and suborders.
#include <map>
#include <memory>
#include <memory_resource>

namespace velkor::driver {
class node_t;
}
namespace velkor::Interface {
class interface_t;
}

namespace velkor::battle::act {

// The pool a chain's entries come from, the driver's: every action makes and drops a chain.
std::pmr::memory_resource* anchor_pool();

struct anchor_chain_t {
  anchor_chain_t(Interface::interface_t* iface, std::shared_ptr<driver::node_t> start)
      : iface(iface), start(std::move(start)) {}

  std::pmr::map<double, std::shared_ptr<driver::node_t>> anchors{anchor_pool()};
  Interface::interface_t* iface;
  std::shared_ptr<driver::node_t> start;
};

struct anchor_pair_t {
  anchor_chain_t first;
  anchor_chain_t second;
};

// The chain's wait node for `seconds` after its start, made on first use. A duration that is not
// a number cannot key the map: its wait is made each time.
std::shared_ptr<driver::node_t> cached_wait_time(anchor_chain_t& chain, double seconds);

}  // namespace velkor::battle::act
