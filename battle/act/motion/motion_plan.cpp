/*
 * Chooses the lists that suit an action and lets their parts move its moments, then stretches
 * those moments to the motion's own end. The end comes last because it is compared with what the
 * parts have planned.
 */
#include "battle/act/motion/motion_plan.h"

#include "battle/act/action.h"
#include "battle/act/motion/modifier_bits.h"
#include "battle/act/motion/motion_time.h"
#include "battle/act/timing.h"

namespace velkor::battle::act {

std::array<const part_list_t*, 3> played_lists(const motion_t& motion, const motion_choice_t& choice) {
  const part_list_t* staged = choice.stage >= 2                ? &motion.staged_parts
                              : !choice.has_marked_subjects ? &motion.unmarked_parts
                                                              : &motion.marked_parts;
  return {&motion.parts, staged, choice.user_moved ? &motion.moved_parts : &motion.still_parts};
}

void extend_to_motion_end(const motion_t& motion, const motion_choice_t& choice, timing_t& timing) {
  const double end = resolve_time(timing, motion.end_anchor, motion.end_time);
  auto& moments = timing.moments;
  // Written as a negation so that an end that is NaN also leaves the moments alone.
  if (!(end > moments[3])) return;
  moments[3] = end;
  constexpr std::uint32_t kRestricted = modifier::kStaged | modifier::kUnmarked | modifier::kMarked;
  // From stage 2, an end with bit 16 qualifies by itself, while one with only bit 17 or 26 also
  // needs marked subjects. Below stage 2 no restricted end qualifies, and only moment 3 moves.
  const bool qualifies =
      choice.stage >= 2 && ((motion.end_code & modifier::kStaged) != 0 || choice.has_marked_subjects);
  if ((motion.end_code & kRestricted) != 0 && !qualifies) return;
  // With moments 2 and 3 at -0.3 and 1.0, an unrestricted end of 1.5 puts both at 1.5.
  if (moments[2] < end) moments[2] = end;
  if (moments[8] < end) moments[8] = end;
}

void plan_motion(const motion_t& motion, const motion_choice_t& choice, runner_t& runner, action_t& action,
                 timing_t& timing) {
  if (motion.has_timing) {
    for (const part_list_t* list : played_lists(motion, choice))
      for (const auto& [anchor, times] : *list)
        for (const auto& [time, group] : times) {
          if (group.empty()) continue;
          // Resolved against the timing the parts are changing, so a part's plan can shift groups
          // resolved after it.
          const double resolved = resolve_time(timing, anchor, time);
          for (const std::shared_ptr<const part_t>& part : group) part->plan(runner, action, resolved, timing);
        }
  }
  extend_to_motion_end(motion, choice, timing);
}

motion_choice_t motion_choice(const action_t& action) {
  const user_t& user = action.user;
  motion_choice_t choice;
  choice.stage = action.stage;
  choice.has_marked_subjects = !action.marked_subjects.empty();
  choice.user_moved = user.pileup != nullptr || user.area.x0 != user.to_area.x0 || user.area.z0 != user.to_area.z0;
  return choice;
}

void plan_motion(const motion_t& motion, runner_t& runner, action_t& action, timing_t& timing) {
  plan_motion(motion, motion_choice(action), runner, action, timing);
}

}  // namespace velkor::battle::act
