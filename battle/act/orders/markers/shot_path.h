#pragma once
// The cells a shot crossed, revealed on the radar while the use plays.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::act {

// Hands the cells to the floor grid overlay just before moment 2.
class touch_ladar_so : public suborder_t {
 public:
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "touch_ladar"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  std::vector<stratum::grid_no> cells;
};

}  // namespace velkor::battle::act
