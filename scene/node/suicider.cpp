/*
 * Moves nodes in and out of owner lists, keeping the list entry and the node's owner pointer in
 * step.
 */
#include "scene/node/suicider.h"

#include <utility>

namespace velkor::suicider {

std::shared_ptr<node_t> node_t::detach() {
  std::vector<std::shared_ptr<node_t>>& nodes = owner->nodes;
  std::shared_ptr<node_t> held;
  for (auto it = nodes.end(); it != nodes.begin();) {
    --it;
    if (it->get() == this) {
      held = std::move(*it);
      nodes.erase(it);
      break;
    }
  }
  owner = nullptr;
  return held;
}

bool node_t::suicide() {
  if (owner == nullptr) return false;
  // Keeps the node alive during on_suicide; if this is the last reference, the node dies on
  // return.
  std::shared_ptr<node_t> held = detach();
  if (held) {
    if (auto* listener = dynamic_cast<has_on_suicide*>(held.get())) listener->on_suicide(false);
  }
  return true;
}

void owner_list_t::attach_node(std::shared_ptr<node_t> node) {
  if (!node || node->owner == this) return;
  // Drops the old list's reference; the parameter still holds the node.
  if (node->owner != nullptr) node->detach();
  node->owner = this;
  nodes.push_back(std::move(node));
}

void owner_list_t::clear() {
  while (!nodes.empty()) {
    std::shared_ptr<node_t> node = std::move(nodes.back());
    nodes.pop_back();
    // Already unlinked and unowned when the callback runs, so a suicide() call there just returns
    // false.
    node->owner = nullptr;
    if (auto* listener = dynamic_cast<has_on_suicide*>(node.get())) listener->on_suicide(true);
  }
}

}  // namespace velkor::suicider
