/*
 * Restores the world transform only if the first read succeeded; with no device or a failed
 * GetTransform, saved_ holds nothing worth writing back.
 */
#include "scene3d/world_guard.h"

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_device.h"

namespace velkor::core {

world_guard_t::world_guard_t() {
  IDirect3DDevice9Ex* device = graphic::current_device();
  read_ = device != nullptr && SUCCEEDED(device->GetTransform(D3DTS_WORLD, &saved_));
}

world_guard_t::~world_guard_t() {
  if (read_) D3D_SetTransform(D3DTS_WORLD, &saved_);
}

}  // namespace velkor::core
