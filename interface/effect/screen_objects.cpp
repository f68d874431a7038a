/*
 * Passes flash and flying item requests on to the modules that draw them, once the view is known
 * to have a core.
 */
#include "interface/effect/screen_objects.h"

#include "interface/flash/fly_appearance.h"
#include "interface/flash/screen_flash.h"
#include "interface/view/implement.h"

namespace velkor::Interface {

void start_white_flash(implement_t& view, std::int32_t speed, double fade_out) {
  if (view.core != nullptr) playScreenFlash(*view.core, static_cast<ScreenFlashSpeed>(speed), fade_out);
}

void start_flying_item(implement_t& view, const efEffect::SEffectRequest& request) {
  // Built on the first call and shared by later ones, so the string is not made anew for each
  // item.
  static const velkor::string_t item("ITEM005");
  if (view.core != nullptr) start_fly_appearance(*view.core, view.scene, request, item);
}

}  // namespace velkor::Interface
