// The inner container that the advancer pass drives, and the public container that owns it.
#include "scene/driver/driver.h"
#include "scene/driver/driver_join.h"

namespace velkor::driver {
namespace detail {

void container_t::advance(const inputter::state_t&) {
  if (owner == nullptr) return;
  // Hooks can finish nodes, and finishing the last one raises done_pending. The flag is lowered
  // before on_done runs, so work pushed by that callback can raise it again. The list is checked
  // once more because a later hook may have pushed new nodes after the flag was set.
  hooks.call_each([](has_on_drive_t& hook) { hook.on_frame(); });
  if (!done_pending) return;
  done_pending = false;
  // A hook may have destroyed the public container.
  if (owner != nullptr && owner->on_done && is_done()) owner->on_done();
}

std::shared_ptr<driver::node_t> container_t::push(const std::shared_ptr<driver::node_t>& node) {
  // A null node becomes a dummy, so the caller gets a real node to queue on.
  if (!node) return push(make_node<dummy_t>());
  node->start(*this);
  return node;
}

bool container_t::is_done() {
  if (nodes.list.empty()) return true;
  // Finished nodes leave null entries behind. During a pass the list is only read; otherwise
  // leading nulls are dropped, so null, null, A shrinks to A and the result is false.
  if (nodes.pass_depth > 0) {
    for (const auto& entry : nodes.list) {
      if (entry) return false;
    }
    return true;
  }
  while (!nodes.list.empty() && !nodes.list.front()) nodes.list.pop_front();
  return nodes.list.empty();
}

}  // namespace detail

container_t::container_t(advancer::container_t& advancers, int32_t priority)
    : inner(std::make_shared<detail::container_t>()), inner_ptr(inner.get()) {
  inner->priority = priority;
  inner->owner = this;
  advancers.insert(inner);
}

// The inner part is shared and may outlive this object; without an owner its advance does nothing.
container_t::~container_t() { inner->owner = nullptr; }

std::shared_ptr<node_t> container_t::push(std::shared_ptr<node_t>&& node) { return inner->push(node); }

std::shared_ptr<node_t> container_t::push(const std::shared_ptr<node_t>& node) {
  // The copy keeps the node alive even if starting it changes the place the caller's reference
  // refers to.
  const std::shared_ptr<node_t> copy = node;
  return inner->push(copy);
}

std::shared_ptr<node_t> container_t::join_if_stopper(const predicate_t& predicate) {
  return join_running(*this, &predicate, true);
}
std::shared_ptr<node_t> container_t::join_if(const predicate_t& predicate) {
  return join_running(*this, &predicate, false);
}
std::shared_ptr<node_t> container_t::join_all_stopper() { return join_running(*this, nullptr, true); }
std::shared_ptr<node_t> container_t::join_all() { return join_running(*this, nullptr, false); }

bool container_t::drive(double dt) {
  inputter::state_t state;
  state.dt = dt;
  state.elapsed = dt;
  state.active = true;
  state.topmost = true;
  state.running = true;
  state.focused = true;
  // A hook may destroy this container during the advance, so the result is read through a local
  // reference and no member is touched afterwards.
  const std::shared_ptr<detail::container_t> keep = inner;
  keep->advance(state);
  return !keep->is_done();
}

}  // namespace velkor::driver
