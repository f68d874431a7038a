#pragma once
// The drawing side of the device: every fixed-function state, the transforms, the textures bound
// to the stages, the vertex input and the generated programs.
#include <array>
#include <memory>

#include "platform/gfx/d3d9_types.h"
#include "platform/gfx/gl_api.h"
#include "platform/gfx/gl_samplers.h"
#include "platform/gfx/render_state_table.h"
#include "platform/gfx/shader_cache.h"

namespace platform::gfx {

struct FixedFunctionDevice {
  explicit FixedFunctionDevice(const GlApi& gl);  // the owning context must be current
  ~FixedFunctionDevice();                         // likewise
  FixedFunctionDevice(const FixedFunctionDevice&) = delete;
  FixedFunctionDevice& operator=(const FixedFunctionDevice&) = delete;

  // Forgets the OpenGL names without deleting them, for a context that cannot be made current.
  void Abandon();

  const GlApi& gl;
  std::unique_ptr<ShaderCache> shaders;
  std::unique_ptr<GlSamplers> samplers;
  GLuint vertexArray = 0;
  GLuint vertexBuffer = 0;

  D3DMATRIX view{};
  D3DMATRIX projection{};
  std::array<D3DMATRIX, 8> textureTransforms{};
  std::array<D3DMATRIX, 256> world{};
  uint32_t fvf = 0;
  DeviceStates states;
};

}  // namespace platform::gfx
