#pragma once
// Where an effect reaches past the device interface: the OpenGL device behind it, its context,
// and the program its draws use in place of the generated ones.
#include "platform/gfx/d3d9/device.h"
#include "platform/gfx/gl/gl_api.h"

namespace platform::gfx {

class GlDevice;
class GlProgramOverride;

// Null for a device that is not an OpenGL device of this platform.
GlDevice* EffectDeviceOf(IDirect3DDevice9Ex* device);

// The device's context made current on this thread; null off the owning thread.
const GlApi* CurrentEffectGl(GlDevice* device);

// Draws use `program` (null: the generated programs again) from the next draw on.
void SetDeviceProgram(GlDevice* device, GlProgramOverride* program);
GlProgramOverride* DeviceProgram(GlDevice* device);

}  // namespace platform::gfx
