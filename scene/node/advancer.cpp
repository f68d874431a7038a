/*
 * Runs one advancer pass, sorting first so that nodes advance by priority.
 */
#include "scene/node/advancer.h"

namespace velkor::advancer {

int inserted_count = 0;

void container_t::advance_all(const inputter::state_t& state) {
  sort_if_inserted();
  call_each([&state](node_t& node) { node.advance(state); });
}

}  // namespace velkor::advancer
