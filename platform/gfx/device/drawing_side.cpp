#include "platform/gfx/device/drawing_side.h"

#include "platform/gfx/device/gl_device.h"

namespace platform::gfx {

// Every device of this layer is a GlDevice.
FixedFunctionDevice* DrawingSide(IDirect3DDevice9Ex* device) {
  return device ? static_cast<GlDevice*>(device)->pipeline_.get() : nullptr;
}

}  // namespace platform::gfx
