/*
 * Narrows the public device to its OpenGL implementation and gets or sets the program override,
 * which is stored on the pipeline DrawingSide returns; without that pipeline a set is dropped and
 * a read gives null.
 */
#include "platform/gfx/effect/d3dx_effect_device.h"

#include "platform/gfx/device/drawing_side.h"
#include "platform/gfx/device/gl_device.h"

namespace platform::gfx {

GlDevice* EffectDeviceOf(IDirect3DDevice9Ex* device) { return dynamic_cast<GlDevice*>(device); }

const GlApi* CurrentEffectGl(GlDevice* device) {
  if (!device || !device->MakeCurrent()) return nullptr;
  return &device->gl();
}

void SetDeviceProgram(GlDevice* device, GlProgramOverride* program) {
  if (FixedFunctionDevice* pipeline = DrawingSide(device)) pipeline->programOverride = program;
}

GlProgramOverride* DeviceProgram(GlDevice* device) {
  FixedFunctionDevice* pipeline = DrawingSide(device);
  return pipeline ? pipeline->programOverride : nullptr;
}

}  // namespace platform::gfx
