#pragma once
// What becomes of a thrown object when the use is over: it comes down on a cell, or it leaves
// the floor. The rules add one of the two to the use's act record.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::act {

// The object flies from the thrower's cell to its landing cell in `flight_time` seconds.
class land_object_so : public suborder_t {
 public:
  std::string kind() const override { return "land_object"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::int32_t serial = 0;
  grid_point_t from{0, 0};
  grid_point_t to{0, 0};
  double flight_time = 1.0;
};

// The object leaves the floor. The third kind is a kind-61 object whose end the turn code
// shows; its line (message 246) is the act record's log line beside it.
class vanish_object_so : public suborder_t {
 public:
  static constexpr std::int32_t kPlain = 1;
  static constexpr std::int32_t kWithLine = 3;
  std::string kind() const override { return "vanish_object"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::int32_t serial = 0;
  grid_point_t from{0, 0};
  std::int32_t vanish_kind = kPlain;
};

}  // namespace velkor::battle::act
