#pragma once
// The step of a motion: the user lunges the way it faces and comes back, and chosen targets
// flinch away from it (or move towards the user's spot), on the action's first chain. Its
// planning marks the action as having a timed step.
#include <cstdint>

#include "battle/act/motion/part.h"
#include "battle/act/motion/unit_selectors.h"

namespace velkor {
class value_cursor_t;
}

namespace velkor::battle::act {

class step_t : public part_t {
 public:
  step_t(value_cursor_t& items, std::uint32_t modifiers);
  bool has_timing() const override { return true; }
  void plan(runner_t& runner, action_t& action, double time, timing_t& timing) const override;
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  float arc_a;
  float arc_b;
  double go_time;
  double back_time;
  double hold_time;
  // The moment the step lasts until: 1 moments 9 + 1, 2 moment 6, 3 moment 2, else moment 8.
  std::int32_t return_at;
  float distance;
  unit_selectors_t selectors;
  bool approach;
  bool keep_size;
};

// How long a step started at `time` stays out: until its return moment plus the hold, never past
// moment 8, never negative.
double step_duration(const timing_t& timing, std::int32_t return_at, double hold_time, double time);

// The length of a unit's step of `distance` cells: units of two cells or more reach past their
// own size unless `keep_size`, a little further on diagonals.
float step_length(float distance, std::int32_t size, bool keep_size, std::int32_t user_direction);

}  // namespace velkor::battle::act
