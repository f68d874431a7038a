#pragma once
// The key of the generated program a draw needs: the device's states reduced to what shapes
// the code, with values that Direct3D does not define read as their nearest meaning.
#include <array>
#include <cstdint>

#include "platform/gfx/fixed_function/fixed_function_device.h"
#include "platform/gfx/fixed_function/shader_generator.h"
#include "platform/gfx/resources/vertex_format.h"

namespace platform::gfx {

// `textureKinds`: per stage what is bound and prepared (StageKey::texture).
FixedFunctionKey BuildFixedFunctionKey(const FixedFunctionDevice& device, const VertexInput& input,
                                       const std::array<uint8_t, 8>& textureKinds);

// Stages taking part: those before the first whose colour operation is DISABLE (or unknown).
uint32_t ActiveStageCount(const TextureStageStates& stages);

// Matrices the vertex blending uses (1: the world matrix alone) and whether indices pick them.
struct VertexBlend {
  uint8_t matrices = 1;
  bool indexed = false;
};
VertexBlend DescribeVertexBlend(const DeviceStates& states);

}  // namespace platform::gfx
