/*
 * Answers yes only with the shader switch on, an application and device present, and caps
 * reporting a sufficient version.
 */
#include "model/object/mesh_layout_choice.h"

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_settings.h"

namespace {
// Direct3D puts major above minor version, so plain comparison works: 1.1 is 0xFFFE0101 and falls
// below.
constexpr uint32_t kVertexShader20 = 0xFFFE0200;
}

bool MeshCopiesKeepDeclaration() {
  return velkor::graphic::shader_use_flag() != 0 && g_D3DApplication != nullptr &&
         g_D3DApplication->device && g_D3DApplication->caps.VertexShaderVersion >= kVertexShader20;
}
