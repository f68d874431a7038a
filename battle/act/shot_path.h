#pragma once
// The cells a shot crossed, revealed on the radar while the use plays.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::act {

class touch_ladar_so : public suborder_t {
 public:
  std::string kind() const override { return "touch_ladar"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  std::vector<stratum::grid_no> cells;
};

}  // namespace velkor::battle::act
