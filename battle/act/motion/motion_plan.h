#pragma once
// The two passes of a motion over one action: planning pushes the action's moments later,
// emitting hangs every part's commands on the action's chains at its resolved time.
#include <array>
#include <cstdint>

#include "battle/act/motion/motion.h"

namespace velkor::battle::act {

struct timing_t;
struct anchor_pair_t;

// What of the action decides which lists play and how far the motion's end reaches.
struct motion_choice_t {
  std::int32_t stage = 0;
  bool has_marked_subjects = false;
  // The user acts on a pile-up or ends on another top-left cell than it started on.
  bool user_moved = false;
};

// `parts`; then `staged_parts` from stage 2, else `unmarked_parts` without marked subjects, else
// `marked_parts`; then `moved_parts` or `still_parts`.
std::array<const part_list_t*, 3> played_lists(const motion_t& motion, const motion_choice_t& choice);

// A motion end later than moment 3 moves moment 3 there, and moments 2 and 8 unless the end is
// restricted (bits 16, 17 or 26) to actions that do not qualify.
void extend_to_motion_end(const motion_t& motion, const motion_choice_t& choice, timing_t& timing);

// Asks every part of the played lists to plan, in anchor and time order, when the motion has
// timing parts; then applies the end.
void plan_motion(const motion_t& motion, const motion_choice_t& choice, runner_t& runner, action_t& action,
                 timing_t& timing);

// The choice an action makes: its stage, its marked subjects, whether its user moved.
motion_choice_t motion_choice(const action_t& action);
void plan_motion(const motion_t& motion, runner_t& runner, action_t& action, timing_t& timing);
void emit_motion(const motion_t& motion, anchor_pair_t& chains, runner_t& runner, action_t& action,
                 const timing_t& timing, bool has_object_motion);

// Asks every part of the played lists to emit behind the chains' waits for its resolved time;
// parts at 0 or before (or at no number) hang behind the chains' start nodes.
void emit_motion(const motion_t& motion, const motion_choice_t& choice, anchor_pair_t& chains, runner_t& runner,
                 action_t& action, const timing_t& timing, bool has_object_motion);

}  // namespace velkor::battle::act
