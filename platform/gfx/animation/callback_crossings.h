#pragma once
// Which callback keys of a set a track passes when its position moves forward from `from` to `to`
// (seconds): every key whose unrolled time lies in [from, to), in time order. A looping set
// repeats its keys every period, a ping-pong set passes them forwards then backwards; a set that
// plays once passes each key at most once.
#include <vector>

#include "platform/gfx/animation/d3dx_animation_set.h"

namespace gfx_animation {

// However long a step, no more periods than this are walked through in it.
inline constexpr int kMaxCallbackCyclesPerStep = 1024;

std::vector<void*> CallbackKeysCrossed(ID3DXAnimationSet* set, double from, double to);

}  // namespace gfx_animation
