#pragma once
// The two screen objects that effect entries start instead of dispatching an
// effect id: the white screen flash and the flying item. They are made
// elsewhere in the view; the players reach them through these hooks, which do
// nothing until set.
#include <cstdint>
#include <functional>

#include "effect/dispatch/effect_request.h"

namespace velkor::Interface {

class implement_t;

struct screen_object_hooks_t {
  // Speed 0, 1 or 2 and the fade-out time in seconds.
  std::function<void(implement_t& view, std::int32_t speed, double fade_out)> white_flash;
  // From the request's position to its target, timed by its first parameter.
  std::function<void(implement_t& view, const efEffect::SEffectRequest& request)> flying_item;
};

screen_object_hooks_t& screen_object_hooks();

void start_white_flash(implement_t& view, std::int32_t speed, double fade_out);
void start_flying_item(implement_t& view, const efEffect::SEffectRequest& request);

}  // namespace velkor::Interface
