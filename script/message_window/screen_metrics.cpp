/*
 * Takes the size from the first source that has one: an override with a width above 0, the back
 * buffer of an existing device, then the message area's right and bottom edges.
 */
#include "script/message_window/screen_metrics.h"

#include "device/graphics/application/d3d_application.h"
#include "script/scenario_state.h"

namespace {
ScreenSize override_size;
}

ScreenSize ScreenMetrics() {
  if (override_size.width > 0) return override_size;
  if (g_D3DApplication != nullptr && g_D3DApplication->device) {
    return {static_cast<int>(g_D3DApplication->present.BackBufferWidth),
            static_cast<int>(g_D3DApplication->present.BackBufferHeight)};
  }
  return {g_MessageArea.right, g_MessageArea.bottom};
}

void OverrideScreenMetrics(ScreenSize size) { override_size = size; }
