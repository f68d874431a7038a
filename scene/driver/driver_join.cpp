#include "scene/driver/driver_join.h"

#include <unordered_set>
#include <vector>

namespace velkor::driver {
namespace {

// Depth first, in queue order, without recursion so that long chains cannot exhaust the stack.
void collect_leaves(node_t* root, const predicate_t* predicate, std::unordered_set<node_t*>& visited,
                    std::vector<node_t*>& leaves) {
  struct frame_t {
    node_t* node;
    bool matched;
    size_t next_child;
    bool had_child;
  };
  std::vector<frame_t> stack;
  auto enter = [&](node_t* node, bool matched_above) {
    if (!visited.insert(node).second) return;
    const bool matched = matched_above || predicate == nullptr || (*predicate)(*node);
    stack.push_back({node, matched, 0, false});
  };
  enter(root, false);
  while (!stack.empty()) {
    frame_t& top = stack.back();
    if (top.next_child < top.node->waiting.size()) {
      node_t* child = top.node->waiting[top.next_child++].get();
      if (child == nullptr) continue;
      top.had_child = true;
      enter(child, top.matched);
      continue;
    }
    if (!top.had_child && top.matched) leaves.push_back(top.node);
    stack.pop_back();
  }
}

std::shared_ptr<node_t> stopper_on(const std::vector<node_t*>& leaves) {
  auto stopper = std::make_shared<stopper_t>();
  stopper->watched.reserve(leaves.size());
  const std::shared_ptr<node_t> as_node = stopper;
  for (node_t* leaf : leaves) {
    leaf->push(as_node);
    stopper->watched.push_back(std::weak_ptr<node_t>(leaf->shared_from_this()));
  }
  return stopper;
}

template <class Target>
std::shared_ptr<node_t> finish_join(Target& target, const std::vector<node_t*>& leaves, bool want_stopper) {
  if (!leaves.empty()) return stopper_on(leaves);
  if (!want_stopper) return target.push(std::shared_ptr<node_t>());
  const std::shared_ptr<node_t> dummy = target.push(std::make_shared<dummy_t>());
  return stopper_on({dummy.get()});
}

}  // namespace

std::shared_ptr<node_t> join_from_node(node_t& start, const predicate_t* predicate, bool want_stopper) {
  std::unordered_set<node_t*> visited;
  std::vector<node_t*> leaves;
  collect_leaves(&start, predicate, visited, leaves);
  return finish_join(start, leaves, want_stopper);
}

std::shared_ptr<node_t> join_running(container_t& container, const predicate_t* predicate,
                                     bool want_stopper) {
  std::unordered_set<node_t*> visited;
  std::vector<node_t*> leaves;
  std::vector<std::shared_ptr<node_t>> running;
  for (const auto& entry : container.inner->nodes.list) {
    if (entry) running.push_back(entry);
  }
  for (const auto& node : running) collect_leaves(node.get(), predicate, visited, leaves);
  return finish_join(container, leaves, want_stopper);
}

}  // namespace velkor::driver
