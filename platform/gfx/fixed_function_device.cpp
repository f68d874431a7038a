/*
 * Creates the shader cache, samplers, vertex array and vertex buffer that drawing needs, and later
 * either deletes them in the current context or only drops their names.
 */
#include "platform/gfx/fixed_function_device.h"

namespace platform::gfx {

FixedFunctionDevice::FixedFunctionDevice(const GlApi& api)
    : gl(api),
      shaders(std::make_unique<ShaderCache>(api)),
      samplers(std::make_unique<GlSamplers>(api)) {
  gl.GenVertexArrays(1, &vertexArray);
  gl.GenBuffers(1, &vertexBuffer);
}

FixedFunctionDevice::~FixedFunctionDevice() {
  shaders.reset();
  samplers.reset();
  // Zero means no name is held, so nothing is deleted after Abandon.
  if (vertexBuffer) gl.DeleteBuffers(1, &vertexBuffer);
  if (vertexArray) gl.DeleteVertexArrays(1, &vertexArray);
}

void FixedFunctionDevice::Abandon() {
  shaders->Abandon();
  samplers->Abandon();
  vertexBuffer = 0;
  vertexArray = 0;
}

}  // namespace platform::gfx
