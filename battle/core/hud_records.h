#pragma once
// Values the battle hands the head-up display: the player's status gauges and a companion
// panel's turn.
#include <cstdint>

namespace velkor::Interface {

// One record of the player's gauges: the current values, or their maxima.
struct status_record_t {
  double hp = 0.0;
  double mp = 0.0;
  double tp = 0.0;
  double dp = 0.0;
};

// Where a companion's panel stands in the turn order; key -1 when it has none.
struct valet_turn_t {
  std::int32_t key = -1;
  bool flag = false;
};

}  // namespace velkor::Interface
