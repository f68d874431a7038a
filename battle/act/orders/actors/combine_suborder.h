#pragma once
// A unit drawn to its partner, or two units merged into a new one, as the view plays it: the
// combining unit (`partner`) plays its "COMBINE" motion, turns to `target` and moves into it
// until moment 1; then both actors go, or, with a `result`, both stand on their new cells and
// play their closing motion.
#include <cstdint>
#include <memory>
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
  // Where both units stand afterwards and how they face.
  struct outcome_t {
    grid_point_t cell{};
    std::int32_t dir = 0;
    grid_point_t target_cell{};
    std::int32_t target_dir = 0;
  };

  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "combine"; }
  std::vector<std::int32_t> serials() const override { return {partner, target}; }

  std::int32_t partner = 0;
  grid_point_t target_position{};
  std::int32_t target = 0;
  // 0 when the members only gather.
  std::int32_t merged = 0;
  std::vector<move_t> moves;
  // Handed to the combining move.
  std::int32_t value = 0;
  std::int32_t extra = 0;
  // Toward the target, and the target's own direction, which the combiner takes just before
  // they meet.
  std::int32_t face = 0;
  std::int32_t back = 0;
  // Kept alive until the meeting moment.
  std::shared_ptr<void> hold;
  // Null when both actors vanish.
  std::unique_ptr<outcome_t> result;
};

}  // namespace velkor::battle::act
