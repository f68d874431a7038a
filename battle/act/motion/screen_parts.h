#pragma once
// Motion parts that change how units and the screen look without moving anyone: fades, scales,
// darkness, camera shakes, the valets' flash, a held motion on the user and the end of the
// camera's follow; and two kinds that do nothing. All hang on the second chain.
#include <cstdint>

#include "battle/act/motion/part.h"
#include "battle/act/motion/unit_selectors.h"

namespace velkor {
class value_cursor_t;
}

namespace velkor::battle::act {

class alpha_t : public part_t {
 public:
  alpha_t(value_cursor_t& items, std::uint32_t modifiers);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  unit_selectors_t selectors;
  double alpha;
  double span;     // seconds until the unit is opaque again
  double fade;     // seconds to reach `alpha`
  double recover;  // seconds of the way back, ending at `span`
};

class scale_t : public part_t {
 public:
  scale_t(value_cursor_t& items, std::uint32_t modifiers);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  unit_selectors_t selectors;
  float scale;
  double span;
  // Transition times; a negative one is that fraction of `span`.
  double grow;
  double shrink;
};

class dark_t : public part_t {
 public:
  explicit dark_t(value_cursor_t& items);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  double brightness;  // the darkness asked is 1 - brightness
  double hold;
};

class shake_t : public part_t {
 public:
  explicit shake_t(value_cursor_t& items);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  float strength;
  double length;
};

class valets_flash_t : public part_t {
 public:
  bool is_valets_flash() const override { return true; }
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;
};

class passive_anime_t : public part_t {
 public:
  explicit passive_anime_t(value_cursor_t& items);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  std::int32_t motion;  // a motion kind; 0 plays nothing
  double hold;
};

class end_regard_t : public part_t {
 public:
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;
};

// Kinds the data carries that show nothing.
class inert_part_t : public part_t {
 public:
  void emit(const anchor_nodes_t& /*nodes*/, runner_t& /*runner*/, action_t& /*action*/, double /*time*/,
            const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const override {}
};

class support_t : public inert_part_t {};

class pause_bogey_t : public inert_part_t {
 public:
  explicit pause_bogey_t(value_cursor_t& items);

  double span;
};

}  // namespace velkor::battle::act
