#pragma once
// The drawing side's state of a device made by this platform layer, for the effect objects
// (which draw through `programOverride`), benchmarks and tests (`programsCompiled`).
#include "platform/gfx/d3d9/device.h"
#include "platform/gfx/fixed_function/fixed_function_device.h"

namespace platform::gfx {

// Null for a null device.
FixedFunctionDevice* DrawingSide(IDirect3DDevice9Ex* device);

}  // namespace platform::gfx
