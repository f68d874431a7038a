#include "interface/effect/screen_objects.h"

namespace velkor::Interface {

screen_object_hooks_t& screen_object_hooks() {
  static screen_object_hooks_t hooks;
  return hooks;
}

void start_white_flash(implement_t& view, std::int32_t speed, double fade_out) {
  if (screen_object_hooks().white_flash) screen_object_hooks().white_flash(view, speed, fade_out);
}

void start_flying_item(implement_t& view, const efEffect::SEffectRequest& request) {
  if (screen_object_hooks().flying_item) screen_object_hooks().flying_item(view, request);
}

}  // namespace velkor::Interface
