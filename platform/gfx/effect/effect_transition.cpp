// The scenario layers' rule transition. The layer's colour alpha A is the progress: a pixel
// shows fully once its rule value (alpha of the texture on stage 1) reaches the alpha-test
// threshold trunc((1 - A) x 256) of the plain wipe, and fades in over a band `Smooth` wide below
// it, so that bright parts of the rule appear first as they do without the effect. The picture
// is the texture on stage 0 tinted by the layer's colour; its own alpha still applies.
#include "platform/gfx/effect/d3dx_effect_builtins.h"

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
  float rule = floor(texture(s_rule, v_stageCoord[1].xy).a * 255.0 + 0.5);
  float threshold = floor((1.0 - diffuse.a) * 256.0);
  float band = max(Smooth * 255.0, 1.0);
  float shown = clamp((rule - threshold) / band + 1.0, 0.0, 1.0);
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
