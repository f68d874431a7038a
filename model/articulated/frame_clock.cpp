#include "model/articulated/frame_clock.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace articulated {

double AnimationLength(const SsAnimationSettings& settings) {
  const double length = static_cast<double>(settings.frameCount) / static_cast<double>(settings.fps);
  return std::max(length, DBL_MIN);
}

int FrameAt(const SsAnimationSettings& settings, double time, int last_frame) {
  const double frame = std::trunc(static_cast<double>(settings.fps) * time);
  // Compared as doubles first: a time far out of range (or NaN) converts to no int.
  if (!(frame > 0.0)) return 0;
  if (frame >= static_cast<double>(last_frame)) return std::max(last_frame, 0);
  return static_cast<int>(frame);
}

}  // namespace articulated
