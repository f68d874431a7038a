#pragma once
// The one-cue lists the actions hand to the view's speech: every hit, miss and shout of a turn
// makes one, so a list the view lets go of is kept for the next.
#include <memory>
#include <vector>

#include "device/sound/sound_voice.h"

namespace velkor::battle::act {

// A list holding `cue` alone; it comes back to the kept ones when its last holder lets it go.
std::shared_ptr<std::vector<sound::voice_t>> one_cue_list(const sound::voice_t& cue);

}  // namespace velkor::battle::act
