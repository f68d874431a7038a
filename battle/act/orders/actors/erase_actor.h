#pragma once
// One actor erased during an action, at once or after a fade.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/order.h"

namespace velkor::battle::act {

// At moment 6 when late, else at moment 1; with a positive fade the actor is hidden first and
// erased `fade` seconds later.
class erase_actor_t : public suborder_t {
 public:
  erase_actor_t(std::int32_t unit, double fade, bool late) : unit(unit), fade(fade), late(late) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "erase_actor"; }
  std::vector<std::int32_t> serials() const override { return {unit}; }

  std::int32_t unit;
  double fade;
  std::uint8_t late;
};

}  // namespace velkor::battle::act
