#pragma once
// The frame arithmetic of a figure's clock.
#include "model/articulated/ss_project.h"

namespace articulated {

// frameCount / fps seconds, never below the smallest normal double.
double AnimationLength(const SsAnimationSettings& settings);
// trunc(fps x time), within 0 and the last frame (truncated, never rounded).
int FrameAt(const SsAnimationSettings& settings, double time, int last_frame);

}  // namespace articulated
