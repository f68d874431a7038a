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

constexpr const char* kDiffuseFragment = R"(#version 330 core
in vec4 v_diffuse;
out vec4 o_color;
void main() {
  o_color = clamp(v_diffuse, 0.0, 1.0);
}
)";

}  // namespace

bool GenerateFixedFunctionShader(const FixedFunctionKey& key, ShaderSource* source) {
  if (!key.pretransformed) return false;
  source->vertex = kPretransformedVertex;
  source->fragment = kDiffuseFragment;
  return true;
}

}  // namespace platform::gfx
