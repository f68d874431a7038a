#pragma once
// The two screen objects that effect entries start instead of dispatching an effect id: the white
// screen flash and the flying item "ITEM005". Both need the view's core; without one nothing starts.
#include <cstdint>

#include "effect/dispatch/effect_request.h"

namespace velkor::Interface {

class implement_t;

// Speed 0, 1 or 2 and the fade-out time in seconds.
void start_white_flash(implement_t& view, std::int32_t speed, double fade_out);
// From the request's position to its target, timed by its first parameter, arched by its second.
void start_flying_item(implement_t& view, const efEffect::SEffectRequest& request);

}  // namespace velkor::Interface
