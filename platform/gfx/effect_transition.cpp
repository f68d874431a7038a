// The scenario layers' rule transition. The layer's colour alpha is the progress (0 to 1): the
// picture shows where the rule image (red channel of the texture on stage 1) lies below the
// progress, fading in over a band `Smooth` wide above it, so that dark parts of the rule appear
// first; at progress 0 nothing shows and at 1 everything does. The picture is the texture on
// stage 0 tinted by the layer's colour; its own alpha still applies.
#include "platform/gfx/d3dx_effect_builtins.h"

namespace platform::gfx {
namespace {

constexpr const char* kTransitionFragment = R"(#version 330 core
in vec4 v_diffuse;
in vec4 v_stageCoord[4];
uniform sampler2D s_picture;
uniform sampler2D s_rule;
uniform float Smooth;
out vec4 o_color;
void main() {
  vec4 diffuse = clamp(v_diffuse, 0.0, 1.0);
  vec4 picture = texture(s_picture, v_stageCoord[0].xy);
  float rule = texture(s_rule, v_stageCoord[1].xy).r;
  float band = max(Smooth, 1.0 / 255.0);
  float shown = clamp((diffuse.a * (1.0 + band) - rule) / band, 0.0, 1.0);
  o_color = vec4(picture.rgb * diffuse.rgb, picture.a * shown);
}
)";

constexpr EffectSamplerDefinition kTransitionSamplers[] = {
    {.uniform = "s_picture", .stage = 0},
    {.uniform = "s_rule", .stage = 1},
};

}  // namespace

const EffectDefinition& TransitionEffect() {
  static const EffectPassDefinition passes[] = {{
      .name = "p0",
      .vertexShader = kEffectVertexShader,
      .fragmentShader = kTransitionFragment,
      .samplers = kTransitionSamplers,
  }};
  static const EffectParameterDefinition parameters[] = {
      {.name = "Smooth", .type = EffectValueType::kFloat},
  };
  static const EffectTechniqueDefinition techniques[] = {
      {.name = "universal", .passes = passes},
  };
  static const EffectDefinition definition{
      .name = "transition", .parameters = parameters, .techniques = techniques};
  return definition;
}

}  // namespace platform::gfx
