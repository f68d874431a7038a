/*
 * Finds the leaves of driver chains and queues one stopper behind all of them. A join leases
 * scratch buffers, walks depth first from its start nodes, and passes the matching leaves to
 * finish_join, which chooses what to return. The visited set lasts for the whole join, so a node
 * reachable from several chains is looked at once. The walk holds raw pointers, so a predicate
 * must not finish nodes or change their queues.
 */
#include "scene/driver/driver_join.h"

#include <cstdint>
#include <span>
#include <vector>

namespace velkor::driver {
namespace {

// The nodes a join has met: open addressing over a table that keeps its storage from one join to
// the next, since a battle turn joins over queues of hundreds of nodes many times.
class visited_set_t {
 public:
  // True when `node` was not in the set yet.
  bool insert(node_t* node) {
    // The table stays at most half full, so probing always meets a free slot. An empty table grows
    // to 64 slots, and the 33rd node, with 66 > 64, takes it to 128.
    if ((count_ + 1) * 2 > slots_.size()) grow();
    if (!place(node)) return false;
    ++count_;
    return true;
  }

  void clear() {
    // Only slots that were filled are reset, so the cost follows the size of the last join and not
    // that of the table.
    for (std::size_t index : used_) slots_[index] = nullptr;
    used_.clear();
    count_ = 0;
  }

 private:
  bool place(node_t* node) {
    // The mask works because the size is a power of two: 64, then doubled.
    const std::size_t mask = slots_.size() - 1;
    std::size_t index = (reinterpret_cast<std::uintptr_t>(node) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
    while (slots_[index] != nullptr) {
      if (slots_[index] == node) return false;
      index = (index + 1) & mask;
    }
    slots_[index] = node;
    used_.push_back(index);
    return true;
  }

  void grow() {
    std::vector<node_t*> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, nullptr);
    // Slot positions depend on the mask, so they are recorded afresh as the nodes are placed
    // again. The count stays as it was, since place does not change it.
    used_.clear();
    for (node_t* node : old)
      if (node != nullptr) place(node);
  }

  std::vector<node_t*> slots_;
  std::vector<std::size_t> used_;
  std::size_t count_ = 0;
};

struct frame_t {
  node_t* node;
  bool matched;
  size_t next_child;
  bool had_child;
};

// What one join works in. The join of the current thread lends its buffers; a join started from a
// predicate while another runs gets buffers of its own.
struct join_scratch_t {
  visited_set_t visited;
  std::vector<frame_t> stack;
  std::vector<node_t*> leaves;
  std::vector<std::shared_ptr<node_t>> running;
  bool lent = false;
};

class scratch_lease_t {
 public:
  scratch_lease_t() {
    static thread_local join_scratch_t kept;
    if (!kept.lent) {
      scratch_ = &kept;
    } else {
      own_ = std::make_unique<join_scratch_t>();
      scratch_ = own_.get();
    }
    scratch_->lent = true;
  }
  ~scratch_lease_t() {
    // Clearing keeps the capacity for the next join. Dropping the running references may destroy
    // nodes, so the buffers stay marked as lent until the end and a join started meanwhile gets
    // its own.
    scratch_->visited.clear();
    scratch_->stack.clear();
    scratch_->leaves.clear();
    scratch_->running.clear();
    scratch_->lent = false;
  }
  scratch_lease_t(const scratch_lease_t&) = delete;
  scratch_lease_t& operator=(const scratch_lease_t&) = delete;

  join_scratch_t& operator*() const { return *scratch_; }

 private:
  std::unique_ptr<join_scratch_t> own_;
  join_scratch_t* scratch_ = nullptr;
};

// Depth first, in queue order, without recursion so that long chains cannot exhaust the stack.
void collect_leaves(node_t* root, const predicate_t* predicate, join_scratch_t& scratch) {
  visited_set_t& visited = scratch.visited;
  std::vector<frame_t>& stack = scratch.stack;
  std::vector<node_t*>& leaves = scratch.leaves;
  stack.clear();
  auto enter = [&](node_t* node, bool matched_above) {
    if (!visited.insert(node)) return;
    // A match carries down the chain: for A, B, C queued in a row and a predicate true only for B,
    // C counts as matched without being asked. A node keeps the result of the path that reached it
    // first.
    const bool matched = matched_above || predicate == nullptr || (*predicate)(*node);
    stack.push_back({node, matched, 0, false});
  };
  enter(root, false);
  while (!stack.empty()) {
    frame_t& top = stack.back();
    if (top.next_child < top.node->waiting.size()) {
      node_t* child = top.node->waiting[top.next_child++].get();
      if (child == nullptr) continue;
      // Set even when the child was visited before, because a node with anything queued on it is
      // no leaf.
      top.had_child = true;
      // Entering may reallocate the stack and leave top dangling, so the loop starts over and
      // fetches it again.
      enter(child, top.matched);
      continue;
    }
    if (!top.had_child && top.matched) leaves.push_back(top.node);
    stack.pop_back();
  }
}

std::shared_ptr<node_t> stopper_on(std::span<node_t* const> leaves) {
  auto stopper = make_node<stopper_t>();
  stopper->watched.reserve(leaves.size());
  const std::shared_ptr<node_t> as_node = stopper;
  for (node_t* leaf : leaves) {
    // The same stopper goes on each leaf. The first leaf to finish starts it, and later starts are
    // ignored; it then waits until the watched leaves are destroyed, not merely finished.
    leaf->push(as_node);
    stopper->watched.push_back(std::weak_ptr<node_t>(leaf->shared_from_this()));
  }
  return stopper;
}

template <class Target>
std::shared_ptr<node_t> finish_join(Target& target, const std::vector<node_t*>& leaves, bool want_stopper) {
  if (!leaves.empty()) return stopper_on(leaves);
  // A null push makes the target supply a dummy, which is enough when no stopper is asked for.
  if (!want_stopper) return target.push(std::shared_ptr<node_t>());
  // A stopper needs something to watch, so a fresh dummy serves as the leaf.
  const std::shared_ptr<node_t> dummy = target.push(make_node<dummy_t>());
  node_t* const only[] = {dummy.get()};
  return stopper_on(only);
}

}  // namespace

std::shared_ptr<node_t> join_from_node(node_t& start, const predicate_t* predicate, bool want_stopper) {
  const scratch_lease_t lease;
  join_scratch_t& scratch = *lease;
  collect_leaves(&start, predicate, scratch);
  return finish_join(start, scratch.leaves, want_stopper);
}

std::shared_ptr<node_t> join_running(container_t& container, const predicate_t* predicate,
                                     bool want_stopper) {
  const scratch_lease_t lease;
  join_scratch_t& scratch = *lease;
  // Null entries are nodes already finished. The others are copied with counted references, so the
  // walk does not depend on the list staying unchanged while predicates run.
  for (const auto& entry : container.inner->nodes.list) {
    if (entry) scratch.running.push_back(entry);
  }
  for (const auto& node : scratch.running) collect_leaves(node.get(), predicate, scratch);
  return finish_join(container, scratch.leaves, want_stopper);
}

}  // namespace velkor::driver
