#include "interface/hud/operation_guide.h"

#include <limits>
#include <memory>

#include "device/input/input_bindings.h"
#include "device/sprite/overlay_widgets.h"
#include "interface/hud/manual_draw.h"
#include "platform/clock/elapsed_time.h"

namespace velkor::Interface {

void set_operation_guide(bool show, float placement, double time) {
  HideOverlayWidgets(time);
  if (show) OverlayWidgetQueue().push_back(std::make_shared<manual_draw_t>(placement, time));
}

void hide_operation_guide() { set_operation_guide(false, std::numeric_limits<float>::quiet_NaN(), 0.0); }

bool operation_guide_step(manual_draw_t& guide) { return guide.step(GetElapsedTime(), IsSkipKeyDown() ? 5.0 : 1.0); }

bool is_operation_guide_shown() { return AnyOverlayWidgetActive(); }

}  // namespace velkor::Interface
