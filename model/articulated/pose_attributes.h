#pragma once
// One part's keyed attributes at a frame, written into its pose (and, for CELL keys, into its
// state). Attributes that take no part in the output are not evaluated.
#include "model/articulated/part_pose.h"
#include "model/articulated/part_state.h"
#include "model/articulated/ss_project.h"

namespace articulated {

// The key interpolation position between key1 and key2 at a frame: 0 without key2 or without
// interpolation, at most 1, and 1 when key1 is not before key2.
float KeyPosition(const SsKeyframe& key1, const SsKeyframe* key2, int frame);

void ApplyAttributes(const SsAnimePack& pack, int frame, SPartState& state, SPartPose& pose);

}  // namespace articulated
