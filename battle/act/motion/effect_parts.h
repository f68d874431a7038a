#pragma once
// Effects of a motion on the action's second chain: the action's main effect over the cells its
// skill reaches (whose own timing sets the action's hit moments), the hit mark on the struck
// units, and one effect over the user.
#include <cstdint>

#include "battle/act/motion/part.h"

namespace velkor {
class value_cursor_t;
}

namespace velkor::battle::act {

class effect_t : public part_t {
 public:
  effect_t(value_cursor_t& items, std::uint32_t modifiers);
  bool has_timing() const override { return timed; }
  void plan(runner_t& runner, action_t& action, double time, timing_t& timing) const override;
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  std::int32_t effect;
  // A skill id whose range gives the target cells, or one of the special shapes.
  std::int32_t shape;
  bool timed;
  // The effect starts from the action's look area rather than the user's.
  bool from_start;
  bool follow;
};

class hitmark_t : public part_t {
 public:
  hitmark_t(value_cursor_t& items, std::uint32_t modifiers);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  std::int32_t effect;
  bool at_user;
};

class singly_t : public part_t {
 public:
  explicit singly_t(value_cursor_t& items);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  std::int32_t effect;
};

// The hit mark's effect id for a single struck unit: the standard mark 52 becomes the heavy 51,
// stays 52 below level 3 and becomes the strong 50 from level 3.
std::int32_t single_hitmark(std::int32_t effect, bool heavy, std::int32_t level);

}  // namespace velkor::battle::act
