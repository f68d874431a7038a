// The field material effect "NormalMap": eight techniques lighting a field subset per pixel with
// the device's lights handed over in object space ("LightObj", eight light records of 26 words)
// and its material ("Material", 17 words), with linear fog, optional normal map, parallax
// offset, screen-space reflection and under-water images and a cube map.
#include <array>
#include <string>

#include "platform/gfx/effect/d3dx_effect_builtins.h"

namespace platform::gfx {
namespace {

// Clip y is turned over and depth is remapped from Direct3D's 0 to w onto OpenGL's -w to w: z = 0
// gives -w and z = w gives w. v_screen keeps the clip position from before that flip, and the
// fragment text derives its screen coordinates from it. Normal, tangents and eye vector stay in
// object space, where the lights are given. Texture coordinates go in as (u, v, 1, 0), so a
// matrix's third column acts as the offset. With vFog = (1.5, -0.01), depth 100 gives a factor of
// 0.5; both zero means no fog, where the plain formula would give full fog.
constexpr const char* kNormalMapVertex = R"(#version 330 core
in vec4 a_position;
in vec3 a_normal;
in vec4 a_diffuse;
in vec4 a_texcoord0;
in vec4 a_texcoord1;
in vec3 a_tangent;
in vec3 a_binormal;
uniform mat4 u_worldViewProjection;
uniform mat4 mWV;
uniform mat4 mTex0;
uniform mat4 mTex1;
uniform vec4 vFog;
uniform vec4 vEyePos;
out vec3 v_position;
out vec3 v_normal;
out vec3 v_tangent;
out vec3 v_binormal;
out vec4 v_colour;
out vec2 v_uv0;
out vec2 v_uv1;
out vec3 v_eye;
out vec4 v_screen;
out float v_fog;
void main() {
  vec4 clip = u_worldViewProjection * vec4(a_position.xyz, 1.0);
  gl_Position = vec4(clip.x, -clip.y, clip.z * 2.0 - clip.w, clip.w);
  v_screen = clip;
  v_position = a_position.xyz;
  v_normal = a_normal;
  v_tangent = a_tangent;
  v_binormal = a_binormal;
  v_colour = a_diffuse;
  v_uv0 = (mTex0 * vec4(a_texcoord0.xy, 1.0, 0.0)).xy;
  v_uv1 = (mTex1 * vec4(a_texcoord0.xy, 1.0, 0.0)).xy;
  v_eye = vEyePos.xyz - a_position.xyz;
  float depth = (mWV * vec4(a_position.xyz, 1.0)).z;
  v_fog = (vFog.x == 0.0 && vFog.y == 0.0) ? 1.0 : clamp(vFog.x + depth * vFog.y, 0.0, 1.0);
}
)";

// TECHNIQUE is defined before this text: 0 DefaultMap to 7 WaterUnderMap.
constexpr const char* kNormalMapFragmentBody = R"(
in vec3 v_position;
in vec3 v_normal;
in vec3 v_tangent;
in vec3 v_binormal;
in vec4 v_colour;
in vec2 v_uv0;
in vec2 v_uv1;
in vec3 v_eye;
in vec4 v_screen;
in float v_fog;
uniform vec4 AmbientColor;
uniform vec4 LightObj[52];
uniform float Material[17];
uniform vec4 LightSpecular;
uniform float Power;
uniform float WaterWave;
uniform float UnderWave;
uniform float HeightScale;
uniform float Aspect;
uniform bool ReflectEnable;
uniform bool CubeEnable;
uniform vec4 u_fogColor;
uniform sampler2D s_decal;
uniform sampler2D s_normal;
uniform sampler2D s_reflect;
uniform samplerCube s_cube;
uniform sampler2D s_under;
out vec4 o_color;

float LightWord(int light, int word) {
  int k = light * 26 + word;
  return LightObj[k / 4][k % 4];
}
vec3 LightVector(int light, int word) {
  return vec3(LightWord(light, word), LightWord(light, word + 1), LightWord(light, word + 2));
}
vec4 MaterialColour(int first) {
  return vec4(Material[first], Material[first + 1], Material[first + 2], Material[first + 3]);
}

void main() {
  vec3 normal = normalize(v_normal);
  vec3 eye = normalize(v_eye);
  vec2 uv = v_uv0;
  if (TECHNIQUE >= 2) {
    mat3 frame = mat3(normalize(v_tangent), normalize(v_binormal), normal);
    if (TECHNIQUE == 3) {
      float height = texture(s_normal, uv).a;
      uv += (height - 0.5) * HeightScale * (transpose(frame) * eye).xy;
    }
    vec3 bump = texture(s_normal, uv).xyz * 2.0 - 1.0;
    normal = normalize(frame * bump);
  }
  vec4 decal = texture(s_decal, uv);
  if (TECHNIQUE == 1) {
    vec4 second = texture(s_decal, v_uv1);
    decal = vec4(decal.rgb * second.rgb, min(decal.a * second.a * 2.0, 1.0));
  }
  vec4 diffuseMaterial = MaterialColour(0) * v_colour;
  vec3 lit = AmbientColor.rgb * MaterialColour(4).rgb + MaterialColour(12).rgb;
  vec3 shine = vec3(0.0);
  for (int i = 0; i < 8; ++i) {
    int type = floatBitsToInt(LightWord(i, 0));
    if (type == 0x7FFFFFFF) continue;
    vec3 toLight;
    float attenuation = 1.0;
    if (type == 3) {
      toLight = -normalize(LightVector(i, 16));
      // A light handed over with LIGHTING off lights everything fully.
      if (LightWord(i, 25) == 1.0) {
        lit += LightVector(i, 1);
        continue;
      }
    } else {
      vec3 offset = LightVector(i, 13) - v_position;
      float distance = length(offset);
      toLight = offset / max(distance, 1e-6);
      attenuation = 1.0 / max(LightWord(i, 21) + LightWord(i, 22) * distance +
                              LightWord(i, 23) * distance * distance, 1e-6);
    }
    float facing = max(dot(normal, toLight), 0.0);
    lit += (LightVector(i, 1) * facing + LightVector(i, 9)) * attenuation;
    if (Power > 0.0 && facing > 0.0)
      shine += LightVector(i, 5) * pow(max(dot(normal, normalize(toLight + eye)), 0.0), Power) * attenuation;
  }
  vec3 colour = lit * diffuseMaterial.rgb * decal.rgb + shine * LightSpecular.rgb;
  vec2 screen = v_screen.xy / v_screen.w * vec2(0.5, 0.5) + 0.5;
  vec2 ripple = normal.xz * WaterWave;
  if (TECHNIQUE >= 4 && ReflectEnable) colour = mix(colour, texture(s_reflect, screen + ripple).rgb, 0.5);
  if (TECHNIQUE >= 4 && CubeEnable) colour = mix(colour, texture(s_cube, reflect(-eye, normal)).rgb, 0.3);
  if (TECHNIQUE >= 6) colour = mix(texture(s_under, screen + normal.xz * UnderWave).rgb, colour, decal.a);
  colour = mix(u_fogColor.rgb, colour, v_fog);
  o_color = vec4(colour, diffuseMaterial.a * decal.a);
}
)";

// Each `uniform` must be spelled as in the fragment text and each `texture` as in the parameter
// list of NormalMapEffect, "DecaleTex" included. One table serves all eight techniques, even those
// whose branches never sample some of the images. s_cube is marked as a cube because the shader
// declares it samplerCube.
constexpr EffectSamplerDefinition kNormalMapSamplers[] = {
    {.uniform = "s_decal", .texture = "DecaleTex", .address = D3DTADDRESS_WRAP},
    {.uniform = "s_normal", .texture = "NormalMap", .address = D3DTADDRESS_WRAP},
    {.uniform = "s_reflect", .texture = "ReflectMap"},
    {.uniform = "s_cube", .texture = "CubeMap", .cube = true},
    {.uniform = "s_under", .texture = "UnderMap"},
};

// The position in this list is the TECHNIQUE number, and the fragment text compares it by range:
// from 2 the normal map applies, 3 alone adds the parallax offset, from 4 reflection and cube map
// may blend in, and from 6 the under-water image does. So 4 and 5 run the same branches, as do 6
// and 7. Reordering or inserting a name changes what the techniques draw.
constexpr const char* kTechniqueNames[8] = {"DefaultMap", "DefaultMap2", "NormalMap", "ParallaxMap",
                                            "ReflectMap", "WaterMap",    "UnderMap",  "WaterUnderMap"};

// The fragment program of one technique, which must be 0 to 7 as the index is not checked. The
// reference stays valid until the program ends, so callers may keep the c_str() pointer.
const std::string& FragmentOf(int technique) {
  // Built once, on the first call, and never changed afterwards; a string that was reassigned
  // could leave the pass definitions with dangling pointers.
  static const std::array<std::string, 8> sources = [] {
    std::array<std::string, 8> made;
    // GLSL wants #version ahead of everything but blanks and comments, so the define follows it
    // and the shared body carries no #version of its own. For i = 3 the text starts with the
    // version line and then "#define TECHNIQUE 3".
    for (int i = 0; i < 8; ++i)
      made[i] = "#version 330 core\n#define TECHNIQUE " + std::to_string(i) + "\n" + kNormalMapFragmentBody;
    return made;
  }();
  return sources[technique];
}

}  // namespace

// Passes, techniques and parameters are static locals built on the first call, in the order in
// which each initialiser needs the one before. Being static, they outlive every use of the
// returned reference.
const EffectDefinition& NormalMapEffect() {
  // One single-pass array per technique, so that techniques[i] can take passes[i] as its whole
  // pass list. The passes differ only in their fragment text.
  static const auto passes = [] {
    std::array<std::array<EffectPassDefinition, 1>, 8> made{};
    for (int i = 0; i < 8; ++i)
      made[i][0] = {.name = "p0",
                    .vertexShader = kNormalMapVertex,
                    .fragmentShader = FragmentOf(i).c_str(),
                    .samplers = kNormalMapSamplers};
    return made;
  }();
  // The lambda can name `passes` without capturing it only because that is a static; as an
  // ordinary local it would not compile.
  static const auto techniques = [] {
    std::array<EffectTechniqueDefinition, 8> made{};
    for (int i = 0; i < 8; ++i) made[i] = {.name = kTechniqueNames[i], .passes = passes[i]};
    return made;
  }();
  // LightObj's 52 rows of four floats are exactly the 8 x 26 = 208 words of the light records,
  // packed without padding: word 1 of light 1 is word 27, row 6, component 3. The words follow
  // D3DLIGHT9, with the type's integer bits at 0, diffuse at 1, position at 13, direction at 16
  // and attenuation at 21 to 23. Records of type 0x7FFFFFFF are skipped. Material is 17 single
  // floats, of which the shader reads those from 0, 4 and 12 as colours.
  static const EffectParameterDefinition parameters[] = {
      {.name = "mWV", .type = EffectValueType::kFloat, .rows = 4, .columns = 4},
      {.name = "mP", .type = EffectValueType::kFloat, .rows = 4, .columns = 4},
      {.name = "vEyePos", .type = EffectValueType::kFloat, .columns = 4},
      {.name = "AmbientColor", .type = EffectValueType::kFloat, .columns = 4},
      {.name = "LightObj", .type = EffectValueType::kFloat, .columns = 4, .elements = 52},
      {.name = "Material", .type = EffectValueType::kFloat, .elements = 17},
      {.name = "LightSpecular", .type = EffectValueType::kFloat, .columns = 4},
      {.name = "Power", .type = EffectValueType::kFloat},
      {.name = "vFog", .type = EffectValueType::kFloat, .columns = 4},
      {.name = "DecaleTex", .type = EffectValueType::kTexture},
      {.name = "mTex0", .type = EffectValueType::kFloat, .rows = 4, .columns = 4},
      {.name = "mTex1", .type = EffectValueType::kFloat, .rows = 4, .columns = 4},
      {.name = "NormalMap", .type = EffectValueType::kTexture},
      {.name = "WaterWave", .type = EffectValueType::kFloat},
      {.name = "ReflectMap", .type = EffectValueType::kTexture},
      {.name = "Aspect", .type = EffectValueType::kFloat},
      {.name = "ReflectEnable", .type = EffectValueType::kBool},
      {.name = "CubeMap", .type = EffectValueType::kTexture},
      {.name = "CubeEnable", .type = EffectValueType::kBool},
      {.name = "UnderMap", .type = EffectValueType::kTexture},
      {.name = "UnderWave", .type = EffectValueType::kFloat},
      {.name = "HeightScale", .type = EffectValueType::kFloat},
  };
  static const EffectDefinition definition{.name = "NormalMap", .parameters = parameters, .techniques = techniques};
  return definition;
}

}  // namespace platform::gfx
