#pragma once
// Motion parts that move units: the user's walk to its new cell (which delays the whole action),
// its out-and-back, its toss, its lift out of the field and its fall back, and the hit subjects'
// vanishing and appearing.
#include <cstdint>

#include "battle/act/motion/part.h"

namespace velkor {
class value_cursor_t;
}

namespace velkor::battle::act {

class user_move_t : public part_t {
 public:
  explicit user_move_t(value_cursor_t& items);
  bool has_timing() const override { return true; }
  void plan(runner_t& runner, action_t& action, double time, timing_t& timing) const override;
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  // 0 the start, 1 moment 0, 2 moment 1, 3 moment 6, 4 moment 2, else moment 8.
  std::int32_t end_at;
  double margin;
  float hop;  // none when not above 0
  bool puffs;
};

class recipro_t : public part_t {
 public:
  explicit recipro_t(value_cursor_t& items);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  // 1 goes to the centre of the looked-at area, else to the user's own cell.
  std::int32_t mode;
  double out_time;
  double stay_time;
  double back_time;
  float shift_x;
  float shift_y;
};

class toss_t : public part_t {
 public:
  explicit toss_t(value_cursor_t& items);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  float height;
  double time;
  double share;  // 1.0 a whole arc back to the ground, 0.5 up to the top
};

class rise_t : public part_t {
 public:
  explicit rise_t(value_cursor_t& items);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  double rate;
};

class fall_t : public part_t {
 public:
  explicit fall_t(value_cursor_t& items);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  double drop_rate;
  double pause;
  double land_time;
  float land_height;
};

class warp_t : public part_t {
 public:
  explicit warp_t(value_cursor_t& items);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  std::int32_t mode;  // 1 vanish, 2 appear
};

}  // namespace velkor::battle::act
