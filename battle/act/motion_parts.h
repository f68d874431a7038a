#pragma once
// The part classes of the motion table, one per event kind, holding what their event's items and
// modifier bits say. Their plays come with the action-sequence builder; until then they emit
// nothing.
#include <cstdint>

#include "battle/act/damage_part.h"
#include "battle/act/effect_parts.h"
#include "battle/act/part.h"
#include "battle/act/sound_parts.h"
#include "battle/act/step_part.h"
#include "battle/act/unit_selectors.h"
#include "vlib/text/basic_string.h"

namespace velkor {
class value_cursor_t;
}

namespace velkor::battle::act {


// A part whose commands are not built yet.
class stub_part_t : public part_t {
 public:
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;
};

class shake_t : public stub_part_t {
 public:
  explicit shake_t(value_cursor_t& items);

  float strength;
  double length;
};

class warp_t : public stub_part_t {
 public:
  explicit warp_t(value_cursor_t& items);

  std::int32_t mode;
};

class user_move_t : public stub_part_t {
 public:
  explicit user_move_t(value_cursor_t& items);
  bool has_timing() const override { return true; }

  std::int32_t end_at;
  double margin;
  float hop;
  bool puffs;
};

class blow_t : public stub_part_t {
 public:
  explicit blow_t(value_cursor_t& items);

  double power;
  bool face_hit;
  bool cube;
  float lift = 0.9f;
  double tail = 0.15;
};

class alpha_t : public stub_part_t {
 public:
  alpha_t(value_cursor_t& items, std::uint32_t modifiers);

  unit_selectors_t selectors;
  double alpha;
  double span;
  double fade;
  double recover;
};

class valets_flash_t : public stub_part_t {
 public:
  bool is_valets_flash() const override { return true; }
};

class recipro_t : public stub_part_t {
 public:
  explicit recipro_t(value_cursor_t& items);

  std::int32_t mode;
  double out_time;
  double stay_time;
  double back_time;
  float shift_x;
  float shift_y;
};

class scale_t : public stub_part_t {
 public:
  scale_t(value_cursor_t& items, std::uint32_t modifiers);

  unit_selectors_t selectors;
  float scale;
  double span;
  double grow;
  double shrink;
};

class end_regard_t : public stub_part_t {};

class dark_t : public stub_part_t {
 public:
  explicit dark_t(value_cursor_t& items);

  double brightness;
  double hold;
};

class support_t : public stub_part_t {};

class passive_anime_t : public stub_part_t {
 public:
  explicit passive_anime_t(value_cursor_t& items);

  std::int32_t motion;
  double hold;
};

class pause_bogey_t : public stub_part_t {
 public:
  explicit pause_bogey_t(value_cursor_t& items);

  double span;
};

class rise_t : public stub_part_t {
 public:
  explicit rise_t(value_cursor_t& items);

  double rate;
};

class fall_t : public stub_part_t {
 public:
  explicit fall_t(value_cursor_t& items);

  double drop_rate;
  double pause;
  double land_time;
  float land_height;
};

class toss_t : public stub_part_t {
 public:
  explicit toss_t(value_cursor_t& items);

  float height;
  double time;
  double share;
};

}  // namespace velkor::battle::act
