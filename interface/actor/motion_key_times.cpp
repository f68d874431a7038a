/*
 * Turns a motion's marks into the times an action waits on, putting a finite time in place of an
 * endless length.
 */
#include "interface/actor/motion_key_times.h"

#include <cmath>

namespace velkor::Interface {
namespace {

double held_pose_start(const puppet::implement_t::anime_inf_t& motion) {
  // Searches from the back for a finite key: keys at 0, 0.4 and infinity give 0.4.
  for (auto key = motion.timeline.rbegin(); key != motion.timeline.rend(); ++key)
    if (std::isfinite(key->first)) return key->first;
  return 0.0;
}

}  // namespace

std::array<double, 5> motion_key_times(const puppet::implement_t::anime_inf_t& motion) {
  const auto& marks = motion.marks;
  // Only positive infinity is replaced; every other length passes through unchanged.
  const double end = std::isinf(marks.length) && marks.length > 0.0 ? held_pose_start(motion) : marks.length;
  return {marks.L, marks.H, marks.D, end, end};
}

}  // namespace velkor::Interface
