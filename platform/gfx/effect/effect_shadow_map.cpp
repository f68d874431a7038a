// The field's shadow maps. Pass 0 writes each caster pixel's depth in the light's warped clip
// space into a one-channel float target cleared to 1.0; pass 1 draws the receivers again and
// answers 1.0 where a pixel is lit and "LightAmbient" where the map holds something nearer to
// the light, for a ZERO/SRCCOLOR blend that multiplies the frame.
#include "platform/gfx/effect/d3dx_effect_builtins.h"

namespace platform::gfx {
namespace {

// Row vectors times the effect's matrices (uploaded as given), so `m * v` is Direct3D's v x M.
// Clip y turns over and depth runs from 0 to w, as for every program of this platform; the
// receivers, drawn again over their own fixed-function pixels, take the same half-pixel shift.
constexpr const char* kCasterVertex = R"(#version 330 core
in vec4 a_position;
in vec4 a_texcoord0;
uniform mat4 mWVP;
uniform mat4 mTex0;
out vec2 v_uv;
out float v_depth;
void main() {
  vec4 clip = mWVP * vec4(a_position.xyz, 1.0);
  v_uv = (mTex0 * vec4(a_texcoord0.xy, 1.0, 0.0)).xy;
  v_depth = clip.w != 0.0 ? clip.z / clip.w : 1.0;
  gl_Position = vec4(clip.x, -clip.y, clip.z * 2.0 - clip.w, clip.w);
}
)";

// Cut-out texels (alpha below one half) cast no shadow.
constexpr const char* kCasterFragment = R"(#version 330 core
in vec2 v_uv;
in float v_depth;
uniform sampler2D s_scene;
out vec4 o_color;
void main() {
  if (texture(s_scene, v_uv).a < 0.5) discard;
  o_color = vec4(v_depth, 0.0, 0.0, 1.0);
}
)";

constexpr const char* kReceiverVertex = R"(#version 330 core
in vec4 a_position;
in vec4 a_texcoord0;
uniform mat4 mWV;
uniform mat4 mP;
uniform mat4 mLVP;
uniform mat4 mTex0;
uniform vec2 u_pixelOffset;
out vec4 v_light;
out vec2 v_uv;
void main() {
  vec4 position = vec4(a_position.xyz, 1.0);
  vec4 clip = mP * (mWV * position);
  v_light = mLVP * position;
  v_uv = (mTex0 * vec4(a_texcoord0.xy, 1.0, 0.0)).xy;
  gl_Position = vec4(clip.x + clip.w * u_pixelOffset.x, -clip.y + clip.w * u_pixelOffset.y,
                     clip.z * 2.0 - clip.w, clip.w);
}
)";

// Four taps one texel apart soften the edge; the map's row 0 holds the top of the light's
// picture (clip y = +1).
constexpr const char* kReceiverFragment = R"(#version 330 core
in vec4 v_light;
in vec2 v_uv;
uniform sampler2D s_shadow;
uniform sampler2D s_scene;
uniform float TexSize;
uniform float Bias;
uniform float LightAmbient;
out vec4 o_color;
void main() {
  if (texture(s_scene, v_uv).a < 0.5) discard;
  float lit = 1.0;
  if (v_light.w > 0.0) {
    vec3 p = v_light.xyz / v_light.w;
    vec2 uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    if (all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0))) && p.z <= 1.0) {
      float texel = TexSize > 0.0 ? 1.0 / TexSize : 0.0;
      float sum = 0.0;
      for (int i = 0; i < 4; ++i) {
        vec2 offset = (vec2(float(i & 1), float(i >> 1)) - 0.5) * texel;
        sum += (p.z - Bias > texture(s_shadow, uv + offset).r) ? 0.0 : 1.0;
      }
      lit = sum * 0.25;
    }
  }
  float shade = mix(LightAmbient, 1.0, lit);
  o_color = vec4(shade, shade, shade, 1.0);
}
)";

constexpr EffectSamplerDefinition kCasterSamplers[] = {
    {.uniform = "s_scene", .texture = "SceneTex", .address = D3DTADDRESS_WRAP},
};
constexpr EffectSamplerDefinition kReceiverSamplers[] = {
    {.uniform = "s_shadow", .texture = "ShadowTex", .filter = D3DTEXF_POINT},
    {.uniform = "s_scene", .texture = "SceneTex", .address = D3DTADDRESS_WRAP},
};

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kBias[] = {0.01f};
constexpr float kLightAmbient[] = {0.3f};

}  // namespace

const EffectDefinition& ShadowMapEffect() {
  static const EffectPassDefinition passes[] = {
      {.name = "Caster", .vertexShader = kCasterVertex, .fragmentShader = kCasterFragment,
       .samplers = kCasterSamplers},
      {.name = "Receiver", .vertexShader = kReceiverVertex, .fragmentShader = kReceiverFragment,
       .samplers = kReceiverSamplers},
  };
  static const EffectParameterDefinition parameters[] = {
      {.name = "mWVP", .type = EffectValueType::kFloat, .rows = 4, .columns = 4, .initial = kIdentity},
      {.name = "mWV", .type = EffectValueType::kFloat, .rows = 4, .columns = 4, .initial = kIdentity},
      {.name = "mLVP", .type = EffectValueType::kFloat, .rows = 4, .columns = 4, .initial = kIdentity},
      {.name = "mP", .type = EffectValueType::kFloat, .rows = 4, .columns = 4, .initial = kIdentity},
      {.name = "mTex0", .type = EffectValueType::kFloat, .rows = 4, .columns = 4, .initial = kIdentity},
      {.name = "ShadowTex", .type = EffectValueType::kTexture},
      {.name = "TexSize", .type = EffectValueType::kFloat},
      {.name = "Bias", .type = EffectValueType::kFloat, .initial = kBias},
      {.name = "SceneTex", .type = EffectValueType::kTexture},
      {.name = "LightAmbient", .type = EffectValueType::kFloat, .initial = kLightAmbient},
  };
  static const EffectTechniqueDefinition techniques[] = {
      {.name = "RenderShadowScene", .passes = passes},
  };
  static const EffectDefinition definition{
      .name = "ShadowMap", .parameters = parameters, .techniques = techniques};
  return definition;
}

}  // namespace platform::gfx
