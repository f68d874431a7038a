#include "platform/gfx/shader_generator.h"

namespace platform::gfx {
namespace {

// Pre-transformed vertices carry pixel positions whose centres lie on integers, as Direct3D 9
// addresses pixels; the uniform shifts them by half a pixel into OpenGL's convention. Depth is
// taken as it is, and 1/rhw becomes w so that colours interpolate with perspective.
constexpr const char* kPretransformedVertex = R"(#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec4 a_diffuse;
uniform vec4 u_screenToClip;
out vec4 v_diffuse;
void main() {
  float w = 1.0 / a_position.w;
  vec2 ndc = a_position.xy * u_screenToClip.xy + u_screenToClip.zw;
  gl_Position = vec4(ndc * w, (a_position.z * 2.0 - 1.0) * w, w);
  v_diffuse = a_diffuse;
}
)";

// The alpha test compares the colour's alpha as the 0-255 value the blender would see.
constexpr const char* kDiffuseFragmentHead = R"(#version 330 core
in vec4 v_diffuse;
uniform float u_alphaRef;
out vec4 o_color;
void main() {
  vec4 color = clamp(v_diffuse, 0.0, 1.0);
  float alpha = floor(color.a * 255.0 + 0.5);
)";

constexpr const char* kDiffuseFragmentTail = R"(  o_color = color;
}
)";

// The condition under which a pixel passes; null for a comparison that always passes.
const char* AlphaPass(uint8_t compare) {
  switch (compare) {
    case 1: return "false";
    case 2: return "alpha < u_alphaRef";
    case 3: return "alpha == u_alphaRef";
    case 4: return "alpha <= u_alphaRef";
    case 5: return "alpha > u_alphaRef";
    case 6: return "alpha != u_alphaRef";
    case 7: return "alpha >= u_alphaRef";
    default: return nullptr;
  }
}

}  // namespace

bool GenerateFixedFunctionShader(const FixedFunctionKey& key, ShaderSource* source) {
  if (!key.pretransformed) return false;
  source->vertex = kPretransformedVertex;
  source->fragment = kDiffuseFragmentHead;
  if (const char* pass = AlphaPass(key.alphaCompare)) {
    source->fragment += std::string("  if (!(") + pass + ")) discard;\n";
  }
  source->fragment += kDiffuseFragmentTail;
  return true;
}

}  // namespace platform::gfx
