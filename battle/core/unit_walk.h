#pragma once
// The one walk over the battle system's companion map, in walk-key order. Every walk raises the
// walk depth while it runs; only the outermost walk erases the entries of units that are gone,
// after moving past them, so nested walks never pull an entry from under another. The body runs
// with the unit locked and may make units join or die: the walk goes on after the key it last
// visited, so a unit that joins behind that key is visited and one that joins before it is not.
#include <iterator>
#include <memory>

#include "battle/core/system.h"

namespace velkor::battle {

class walk_depth_guard_t {
 public:
  explicit walk_depth_guard_t(std::int32_t& depth) : depth_(depth), outermost_(depth == 0) { ++depth_; }
  ~walk_depth_guard_t() { --depth_; }
  walk_depth_guard_t(const walk_depth_guard_t&) = delete;
  walk_depth_guard_t& operator=(const walk_depth_guard_t&) = delete;
  bool outermost() const { return outermost_; }

 private:
  std::int32_t& depth_;
  bool outermost_;
};

// Hands each live unit (std::shared_ptr<unit::npc_unit_t>) to the body until it answers true;
// true when the body stopped the walk.
template <class Body>
bool for_each_companion(system_t& system, Body&& body) {
  walk_depth_guard_t walk(system.walk_depth);
  auto& order = system.valet_order;
  for (auto at = order.begin(); at != order.end();) {
    std::shared_ptr<unit::npc_unit_t> unit = at->second.lock();
    if (!unit) {
      at = walk.outermost() ? order.erase(at) : std::next(at);
      continue;
    }
    const valet_order_key key = at->first;
    if (body(unit)) return true;
    unit.reset();
    at = order.upper_bound(key);
  }
  return false;
}

// The walk above to the end: the body takes each live unit and cannot stop it.
template <class Body>
void visit_each_companion(system_t& system, Body&& body) {
  for_each_companion(system, [&body](const std::shared_ptr<unit::npc_unit_t>& unit) {
    body(unit);
    return false;
  });
}

}  // namespace velkor::battle
