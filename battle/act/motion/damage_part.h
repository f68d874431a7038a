#pragma once
// How struck units react, on the action's second chain: they turn to the attacker, play their
// hurt motion at each hit and their death motion when they die, marked units burn and flinch,
// and inactive units are shown again before the action ends.
#include <cstdint>

#include "battle/act/motion/part.h"

namespace velkor {
class value_cursor_t;
}

namespace velkor::battle::act {

class damage_t : public part_t {
 public:
  // Flags of `mode`.
  static constexpr std::int32_t kPlayMotions = 1;
  static constexpr std::int32_t kTurn = 2;
  static constexpr std::int32_t kNoDeathMotion = 8;

  explicit damage_t(value_cursor_t& items);
  bool is_damage() const override { return true; }
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  std::int32_t mode;
  std::int32_t hurt;
};

// The hurt motion kind of a damage part: 11 past its `hurt`, within 11..111.
std::uint32_t hurt_motion_kind(std::int32_t hurt);

}  // namespace velkor::battle::act
