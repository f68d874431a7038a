/*
 * Keeps one rectangle in a static, so a device created or resized after the first call does not
 * change it; a first call without a device fixes it at 1280 by 720.
 */
#include "scene3d/screen_rect.h"

#include <cstdint>

#include "device/graphics/application/d3d_application.h"

namespace velkor::core {

const platform::win::RECT& screen_rect() {
  static const platform::win::RECT rect = [] {
    if (g_D3DApplication != nullptr && g_D3DApplication->device) {
      return platform::win::RECT{0, 0, static_cast<int32_t>(g_D3DApplication->present.BackBufferWidth),
                                 static_cast<int32_t>(g_D3DApplication->present.BackBufferHeight)};
    }
    return platform::win::RECT{0, 0, 1280, 720};
  }();
  return rect;
}

}  // namespace velkor::core
