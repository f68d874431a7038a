/*
 * Turns a suborder's timing point into a wait on the second chain and hands it to the derived
 * fire; without an interface nothing is pushed.
 */
#include "battle/act/timing_suborder.h"

#include "battle/act/anchor_chain.h"
#include "battle/act/motion/motion_time.h"

namespace velkor::battle::act {

void timing_suborder_t<0>::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& record) {
  if (iface == nullptr) return;
  std::shared_ptr<driver::node_t> wait = cached_wait_time(chains.second, timing_point_time(record, timing));
  fire(*iface, wait);
}

}  // namespace velkor::battle::act
