#pragma once
// What a built-in effect is made of: its parameters, and techniques of passes, each pass a GLSL
// program with the render and sampler states it sets. Definitions are constant tables; the
// registry (d3dx_effect_registry.h) finds them by name.
#include <cstdint>
#include <span>

#include "platform/gfx/d3d9/d3d9_states.h"
#include "platform/gfx/effect/d3dx_effect.h"

namespace platform::gfx {

enum class EffectValueType : uint8_t { kFloat, kInt, kBool, kTexture };

// A parameter is also the uniform of that name in every pass program that declares it.
// Shapes: scalar (1 x 1), vector (1 x 2-4) or matrix (4 x 4), optionally an array.
struct EffectParameterDefinition {
  const char* name;
  EffectValueType type;
  uint8_t rows = 1;
  uint8_t columns = 1;
  uint16_t elements = 0;             // 0: not an array
  std::span<const float> initial{};  // the first values, converted to the type; the rest 0
};

struct EffectRenderState {
  D3DRENDERSTATETYPE state;
  uint32_t value;
};

struct EffectSamplerState {
  uint32_t stage;
  D3DSAMPLERSTATETYPE type;
  uint32_t value;
};

// A sampler uniform of a pass program and what it samples: either the texture the device has
// on stage `stage` (0-7, with that stage's sampler states), or the texture parameter named
// `texture` (with the filter and addressing given here).
struct EffectSamplerDefinition {
  const char* uniform;
  int stage = -1;
  const char* texture = nullptr;
  bool cube = false;
  D3DTEXTUREFILTERTYPE filter = D3DTEXF_LINEAR;
  D3DTEXTUREADDRESS address = D3DTADDRESS_CLAMP;
};

struct EffectPassDefinition {
  const char* name;
  // GLSL 3.30 core. Vertex attributes use the generated programs' locations
  // (shader_generator.h); kEffectVertexShader below serves passes that only shade pixels.
  const char* vertexShader;
  const char* fragmentShader;
  std::span<const EffectRenderState> renderStates{};
  std::span<const EffectSamplerState> samplerStates{};
  std::span<const EffectSamplerDefinition> samplers{};
};

struct EffectTechniqueDefinition {
  const char* name;
  std::span<const EffectPassDefinition> passes;
};

struct EffectDefinition {
  const char* name;
  std::span<const EffectParameterDefinition> parameters;
  std::span<const EffectTechniqueDefinition> techniques;
};

// Uniforms the device fills for any pass program that declares them, before each draw:
// the mapping of pre-transformed screen positions to clip space (vec4: xy scale, zw offset), as
// the generated programs have it,
inline constexpr const char* kEffectScreenToClipUniform = "u_screenToClip";
// whether the vertices are pre-transformed (bool),
inline constexpr const char* kEffectPretransformedUniform = "u_pretransformed";
// world x view x projection (mat4, multiplying a column vector: u * v),
inline constexpr const char* kEffectWorldViewProjectionUniform = "u_worldViewProjection";
// the texture coordinate set each of stages 0-3 reads (int[4]),
inline constexpr const char* kEffectStageCoordSetUniform = "u_stageCoordSet";
// and the FOGCOLOR render state as red, green, blue, alpha in 0-1 (vec4): a program that shades
// its own fog blends toward it, as the fixed-function fog would.
inline constexpr const char* kEffectFogColorUniform = "u_fogColor";
// Half a pixel of the viewport in clip units (vec2), by which the generated programs move
// transformed positions onto Direct3D's pixel centres: a pass that draws over a fixed-function
// draw adds it to land on the same pixels and depths.
inline constexpr const char* kEffectPixelOffsetUniform = "u_pixelOffset";

// The fixed-function vertex stage for pixel-only effects: positions pre-transformed or through
// world x view x projection, the diffuse colour (white when the vertex has none), and per stage
// 0-3 the coordinates of the set that stage reads, as `v_diffuse` and `v_stageCoord[4]`.
extern const char* const kEffectVertexShader;

// Builds an effect from a definition on `device` (compiling its programs in the device's
// context); the definition must outlive the effect (the built-in ones are static). E_FAIL with the build log in `errors` when a program does not build or a sampler
// names a parameter that is not a texture; D3DERR_INVALIDCALL for a device not of this
// platform or a parameter shape the effects do not offer.
HRESULT CreateEffectFromDefinition(IDirect3DDevice9Ex* device, const EffectDefinition& definition,
                                   ID3DXEffect** effect, ID3DXBuffer** errors);

}  // namespace platform::gfx
