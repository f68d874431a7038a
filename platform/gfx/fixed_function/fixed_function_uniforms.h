#pragma once
// The values a generated program draws with, from the device's states: matrices, lights,
// material, fog distances, colours and references.
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/fixed_function/fixed_function_device.h"
#include "platform/gfx/fixed_function/shader_cache.h"

namespace platform::gfx {

// The program must be in use.
void SetFixedFunctionUniforms(const GlApi& gl, const FixedFunctionProgram& program,
                              const FixedFunctionKey& key, const FixedFunctionDevice& device,
                              const D3DVIEWPORT9& viewport);

// Direct3D's choice between w and z for table fog: w when the projection is a perspective one.
bool FogUsesW(const D3DMATRIX& projection);

}  // namespace platform::gfx
