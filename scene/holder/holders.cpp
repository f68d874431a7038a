/*
 * Lets go of held objects when a time has run out or a watched object is gone, and retires a
 * runner once its holder is empty. The conditions are tested in advancer passes, and a node that
 * is through leaves by suicide.
 */
#include "scene/holder/holders.h"

#include "scene/core/core.h"
#include "vlib/kept_pool.h"

namespace velkor::general {

struct holder_pool_tag;
std::pmr::memory_resource* detail::holder_pool() { return kept_pool<holder_pool_tag>(); }

void detail::holder_t::release_and_leave() {
  // The objects are moved out first, so a destructor that reaches back to this node finds nothing
  // held. They go in order from the front, before the node leaves.
  std::pmr::vector<std::shared_ptr<void>> released = std::move(held);
  held.clear();
  for (auto& object : released) object.reset();
  suicide();
}

void unsell_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  // Time counts only while running: 0.5 left with steps of 0.2 releases on the third step.
  remaining -= state.elapsed;
  if (remaining > 0.0) return;
  release_and_leave();
}

void watcher_1_t::advance(const inputter::state_t& state) {
  if (!state.running || !watched.expired()) return;
  release_and_leave();
}

}  // namespace velkor::general

namespace velkor::core {

void TAKE_ALONG_HOLDER::implement_t::advance(const inputter::state_t&) {
  holder->prune();
  if (holder->empty()) suicide();
}

bool TAKE_ALONG_HOLDER::implement_t::alive() { return suicider::node_t::owner != nullptr; }

std::shared_ptr<TAKE_ALONG_HOLDER::implement_i> take_along(core_t& core,
                                                           std::shared_ptr<TAKE_ALONG_HOLDER::holder_i> holder) {
  auto runner = std::make_shared<TAKE_ALONG_HOLDER::implement_t>(std::move(holder));
  core.advancers->insert(runner);
  core.owned->attach(runner);
  return runner;
}

}  // namespace velkor::core
