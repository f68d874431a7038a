#pragma once
// A unit drawn to its partner, or two units merged into a new one, as the view plays it.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle_records/grid_point.h"

namespace velkor::battle::act {

class combine_t : public suborder_t {
 public:
  // One member that moved toward the target: from its old area to the new one, turned.
  struct move_t {
    std::int32_t serial = 0;
    grid_rect_t from{};
    grid_rect_t to{};
    std::int32_t facing = 0;
  };

  std::string kind() const override { return "combine"; }
  std::vector<std::int32_t> serials() const override { return {partner, target}; }

  std::int32_t partner = 0;
  grid_point_t target_position{};
  std::int32_t target = 0;
  // 0 when the members only gather.
  std::int32_t merged = 0;
  std::vector<move_t> moves;
};

}  // namespace velkor::battle::act
