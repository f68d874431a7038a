#pragma once
// Sound and loading work of a motion on the action's second chain: a sound effect, a voice, the
// music's fade or stop, and the loading of the effects the action will need.
#include <cstdint>

#include "battle/act/motion/part.h"
#include "vlib/text/basic_string.h"

namespace velkor {
class value_cursor_t;
}

namespace velkor::battle::act {

class se_t : public part_t {
 public:
  explicit se_t(value_cursor_t& items);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  string_t sound;
  float volume;
  // A strong or heavy hit plays the heavy blow's sound instead.
  bool swappable;
};

class voice_t : public part_t {
 public:
  explicit voice_t(value_cursor_t& items);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  std::int32_t voice;
  // A unit kind; 0 speaks with the user's.
  std::int32_t speaker;
};

class resume_music_t : public part_t {
 public:
  explicit resume_music_t(value_cursor_t& items);
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  // 1 fades the music out, 2 stops it.
  std::int32_t mode;
};

// Only the first of a motion's preload parts finds the action's list.
class preload_t : public part_t {
 public:
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;
};

}  // namespace velkor::battle::act
