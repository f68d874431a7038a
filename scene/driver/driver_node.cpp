// Driver nodes: starting, finishing and queueing.
#include <utility>

#include "scene/driver/driver.h"

namespace velkor::driver {

node_t::~node_t() {
  // Only the base behaviour is reachable here; a live container still starts the waiting nodes.
  finish_steps(false);
  // What could not start goes here one by one, so that a long chain cannot exhaust the stack.
  std::pmr::vector<std::shared_ptr<node_t>> pending = std::move(waiting);
  while (!pending.empty()) {
    std::shared_ptr<node_t> next = std::move(pending.back());
    pending.pop_back();
    if (next && next.use_count() == 1 && next->container.expired()) {
      for (auto& queued : next->waiting) pending.push_back(std::move(queued));
      next->waiting.clear();
    }
  }
}

std::shared_ptr<node_t> node_t::push(std::shared_ptr<node_t>&& node) {
  if (!node) return push(make_node<dummy_t>());
  if (!finished) {
    waiting.push_back(node);
    return std::move(node);
  }
  if (auto into = container.lock()) into->push(node);
  return std::move(node);
}

std::shared_ptr<node_t> node_t::push(const std::shared_ptr<node_t>& node) {
  std::shared_ptr<node_t> copy = node;
  return push(std::move(copy));
}

void node_t::on_drive() {}
void node_t::on_finish() {}

void node_t::finish() {
  const std::shared_ptr<node_t> self = shared_from_this();
  finish_steps(false);
}

void node_t::start(detail::container_t& into) {
  if (started) return;
  started = true;
  const std::shared_ptr<detail::container_t> owner = into.shared_from_this();
  container = owner;
  const std::shared_ptr<node_t> self = shared_from_this();
  // A node finished before its turn came has nothing left to run: entering the running list
  // would keep the container from ever being done. Its followers start in its place.
  if (finished) {
    finish_steps(false);
    return;
  }
  if (auto hook = std::dynamic_pointer_cast<has_on_drive_t>(self)) into.hooks.insert(hook);
  if (into.nodes.pass_depth == 0) into.nodes.prune_ends();
  into.nodes.list.push_back(self);
  on_drive();
}

void node_t::finish_steps(bool run_hooks_now) {
  if (!finished) {
    finished = true;
    if (auto into = container.lock()) {
      if (auto* hook = dynamic_cast<has_on_drive_t*>(this)) into->hooks.remove(hook);
      for (std::shared_ptr<node_t>& entry : into->nodes.list) {
        if (entry.get() == this) entry.reset();
      }
    }
    on_finish();
  }
  while (!waiting.empty()) {
    const std::shared_ptr<detail::container_t> into = container.lock();
    if (!into) break;
    std::pmr::vector<std::shared_ptr<node_t>> taken = std::move(waiting);
    waiting.clear();
    for (const std::shared_ptr<node_t>& next : taken) {
      if (!next) continue;
      next->start(*into);
      if (run_hooks_now) {
        if (auto* hook = dynamic_cast<has_on_drive_t*>(next.get())) hook->on_frame();
      }
    }
  }
  if (waiting.empty()) {
    if (auto into = container.lock(); into && into->is_done()) into->done_pending = true;
  }
}

bool dummy_t::on_frame() {
  const std::shared_ptr<node_t> self = shared_from_this();
  finish_steps(true);
  return true;
}

void stopper_t::on_drive() { check(); }
bool stopper_t::on_frame() { return check(); }

bool stopper_t::check() {
  const void* self_address = static_cast<const node_t*>(this);
  while (!watched.empty()) {
    const std::shared_ptr<void> last = watched.back().lock();
    if (last && last.get() != self_address) return false;
    watched.pop_back();
  }
  const std::shared_ptr<node_t> self = shared_from_this();
  finish_steps(true);
  return true;
}

}  // namespace velkor::driver

#include "scene/driver/driver_join.h"

namespace velkor::driver {

std::shared_ptr<node_t> node_t::join_if_stopper(const predicate_t& predicate) {
  return join_from_node(*this, &predicate, true);
}
std::shared_ptr<node_t> node_t::join_if(const predicate_t& predicate) {
  return join_from_node(*this, &predicate, false);
}
std::shared_ptr<node_t> node_t::join_all_stopper() { return join_from_node(*this, nullptr, true); }
std::shared_ptr<node_t> node_t::join_all() { return join_from_node(*this, nullptr, false); }

}  // namespace velkor::driver
