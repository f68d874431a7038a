/*
 * Walks the played lists of a motion, turns each group's time into a wait on both chains and lets
 * the parts hang their commands there. Planning has to be finished first, because the times are
 * resolved against the moments it sets.
 */
#include <cmath>

#include "battle/act/anchor_chain.h"
#include "battle/act/motion/motion_plan.h"
#include "battle/act/motion/motion_time.h"
#include "battle/act/timing.h"

namespace velkor::battle::act {

void emit_motion(const motion_t& motion, const motion_choice_t& choice, anchor_pair_t& chains, runner_t& runner,
                 action_t& action, const timing_t& timing, bool has_object_motion) {
  const anchor_nodes_t starts{chains.first.start, chains.second.start};
  for (const part_list_t* list : played_lists(motion, choice)) {
    anchor_nodes_t nodes = starts;
    double current = 0.0;
    for (const auto& [anchor, times] : *list)
      for (const auto& [time, group] : times) {
        if (group.empty()) continue;
        const double t = resolve_time(timing, anchor, time);
        // The nodes are fetched again only when the time changes, so groups at 0.5, 0.5 and 1.2
        // need two fetches per chain. NaN fails the t > 0.0 test and falls back to the start
        // nodes.
        if (t != current || std::isnan(t) || std::isnan(current)) {
          current = t;
          nodes = t > 0.0 ? anchor_nodes_t{cached_wait_time(chains.first, t), cached_wait_time(chains.second, t)}
                          : starts;
        }
        for (const std::shared_ptr<const part_t>& part : group)
          part->emit(nodes, runner, action, t, timing, motion, has_object_motion);
      }
  }
}

void emit_motion(const motion_t& motion, anchor_pair_t& chains, runner_t& runner, action_t& action,
                 const timing_t& timing, bool has_object_motion) {
  emit_motion(motion, motion_choice(action), chains, runner, action, timing, has_object_motion);
}

}  // namespace velkor::battle::act
