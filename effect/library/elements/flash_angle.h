#pragma once
// The screen angle of the directional element flashes.
#include "effect/dispatch/effect_request.h"

namespace efEffect {

// param1 in degrees, a negative one taken round the circle once, mirrored (360 - g) for a
// requester facing the other way; in radians.
float FlashAngle(const SEffectRequest& request);

}  // namespace efEffect
