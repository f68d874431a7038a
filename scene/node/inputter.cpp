/*
 * Serves the focus node before the sorted others, naming the served node's owner in the state.
 */
#include "scene/node/inputter.h"

namespace velkor::inputter {

int inserted_count = 0;

void container_t::input(state_t& state) {
  struct receiver_reset_t {
    state_t& state;
    ~receiver_reset_t() { state.receiver.reset(); }
  } reset{state};
  sort_if_inserted();
  // Held through the pass, so the address compared below cannot be reused by a new node.
  const std::shared_ptr<node_t> first = focus.lock();
  if (first) {
    state.receiver = first->owner;
    first->input(state);
  }
  call_matching(
      [&state](node_t& node) {
        state.receiver = node.owner;
        node.input(state);
      },
      [&first](const node_t& node) { return &node != first.get(); });
}

}  // namespace velkor::inputter
