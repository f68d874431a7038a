/*
 * Swaps or hides the operation guide through the overlay widget queue.
 */
#include "interface/hud/operation_guide.h"

#include <memory>

#include "device/sprite/overlay_widgets.h"
#include "interface/hud/manual_draw.h"

namespace velkor::Interface {

void set_operation_guide(bool show, float placement, double time) {
  // Has to run before the push, or the new guide would be hidden too.
  HideOverlayWidgets(time);
  if (show) OverlayWidgetQueue().push_back(std::make_shared<manual_draw_t>(placement, time));
}

bool is_operation_guide_shown() { return AnyOverlayWidgetActive(); }

}  // namespace velkor::Interface
