#pragma once
// The steps of the action-sequence builder and what they share while one action is built.
#include <cstdint>
#include <memory>
#include <string>

#include "battle/act/anchor_chain.h"
#include "battle/act/motion/motion.h"
#include "battle/act/timing.h"
#include "battle/stratum/grid.h"
#include "scene/driver/driver.h"

namespace velkor::info {
struct unitinf_t;
}

namespace velkor::battle::act {

class action_t;
class runner_t;

struct sequence_t {
  sequence_t(action_t& action, runner_t& runner, anchor_pair_t chains, const motion_map_t& motions);

  action_t& action;
  runner_t& runner;
  Interface::interface_t& iface;
  anchor_pair_t chains;
  const motion_map_t& motions;
  // Keys the user's show request, watched by the closing waits, released at moment 8.
  std::shared_ptr<int> token = driver::make_token();

  const motion_t* base_motion = nullptr;
  bool is_object_motion = false;
  bool has_object_motion = false;
  std::string motion_name;  // the user's animation; empty plays none
  timing_t timing;
  bool plan = false;

  std::int32_t focus_unit = 0;
  grid_rect_t focus_area{0, 0, 0, 0};
  // The skill's camera hints apply: the user is a HUD unit or framed.
  bool skill_camera = false;
  bool camera_pointed = false;
};

// A bit of the skill record or the unit record by byte offset.
bool skill_bit(const action_t& action, std::size_t offset, int bit);
bool unit_bit(const info::unitinf_t* info, std::size_t offset, int bit);

void list_subjects_and_fates(action_t& action);
void choose_focus(sequence_t& sequence);
void show_user(sequence_t& sequence);
void frame_camera(sequence_t& sequence);
void turn_user(sequence_t& sequence);
void charge_effect(sequence_t& sequence);
void choose_motion(sequence_t& sequence);
void fix_timing(sequence_t& sequence);
void play_action_sounds(sequence_t& sequence);
void play_user_motion(sequence_t& sequence);
void skill_camera_at_blow(sequence_t& sequence);
void shout(sequence_t& sequence);
void push_snapshots(sequence_t& sequence);
void run_suborders(sequence_t& sequence);
void stage_outcomes(sequence_t& sequence);
void close_sequence(sequence_t& sequence);

}  // namespace velkor::battle::act
