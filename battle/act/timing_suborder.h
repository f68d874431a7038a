#pragma once
// The suborders that hang one command on the running action's second chain at a timing point:
// 0 the start, 1 moment 0, 2 moment 5, 3 moment 1, 4 moment 6, 5 moment 2, 6 moment 3, 7 moment
// 8, 8 a frame after moment 8 (motion_time.h). Every kind is a template over the point whose
// point-0 class holds the fields and the command.
#include <cstdint>
#include <memory>

#include "battle/act/order.h"

namespace velkor::driver {
class node_t;
}

namespace velkor::battle::act {

struct anchor_pair_t;
struct timing_t;

template <int Timing>
class timing_suborder_t;

template <>
class timing_suborder_t<0> : public suborder_t {
 public:
  explicit timing_suborder_t(std::int32_t timing) : timing(timing) {}

  // Reads the point's moment now, so the motion's planning is seen, and fires behind the second
  // chain's wait for it.
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& record) override;
  // Pushes the suborder's command after `wait`.
  virtual void fire(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& wait) = 0;

  std::int32_t timing;
};

}  // namespace velkor::battle::act
