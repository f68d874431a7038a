/*
 * Construction raises a shared count and extends the parent's path with the new node; destruction
 * lowers the count, and the drop to zero reaches the core. The path is made of weak links, so it
 * keeps no ancestor alive.
 */
#include "camp/menu/camp_node.h"

#include "camp/system/camp_system.h"

namespace velkor::camp {
namespace detail {

int node_t::live_count = 0;

node_t::node_t(system_t* system) : system(system), core(system) { ++live_count; }

node_t::~node_t() {
  // The key that closed the last camp menu does nothing else, and input rests for 0.25 s.
  if (--live_count == 0 && core != nullptr) core->swallow_input();
}

}  // namespace detail

node_t::node_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path)
    : detail::node_t(system),
      enable_pre_shared_from_this(self),
      io(system != nullptr ? system->io() : nullptr),
      facility(system != nullptr ? system->facility() : nullptr) {
  for (const std::weak_ptr<node_t>& entry : parent_path) {
    if (!entry.expired()) path.push_back(entry);
  }
  // Moved only here, after the base class has taken its copy.
  path.push_back(std::move(self));
}

void node_t::attach(bool first) {
  if (!first || core == nullptr) return;
  // Both core lists take a shared pointer, so nothing is joined if none owns the node.
  std::shared_ptr<node_t> self = weak_this.lock();
  if (!self) return;
  core->owned->attach(self);
  core->life->tokens.push_back(self);
}

std::shared_ptr<node_t> node_t::nearest_alive() const {
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (std::shared_ptr<node_t> node = it->lock()) return node;
  }
  return nullptr;
}

}  // namespace velkor::camp
