#pragma once
// The device the drawing helpers talk to: the application's, or none.
#include "device/graphics/application/d3d_application.h"

namespace velkor::graphic {

inline IDirect3DDevice9Ex* current_device() {
  return g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
}

}  // namespace velkor::graphic
