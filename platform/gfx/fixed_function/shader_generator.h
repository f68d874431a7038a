#pragma once
// The fixed-function pipeline as GLSL: each distinct combination of the states that shape the
// pipeline (the key) becomes one generated program. Values (matrices, colours, fog distances,
// references) are uniforms, so the key holds only what changes the code.
#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace platform::gfx {

// Vertex attribute locations shared by every generated program and by effect programs. OpenGL
// offers sixteen; the point size shares the last coordinate set's location (a vertex never
// carries both), and the generated programs ignore a per-vertex point size.
inline constexpr unsigned kPositionAttribute = 0;
inline constexpr unsigned kBlendWeightAttribute = 1;
inline constexpr unsigned kBlendIndicesAttribute = 2;
inline constexpr unsigned kNormalAttribute = 3;
inline constexpr unsigned kDiffuseAttribute = 4;
inline constexpr unsigned kSpecularAttribute = 5;
inline constexpr unsigned kTexCoord0Attribute = 6;  // sets 0-7: 6-13
inline constexpr unsigned kTangentAttribute = 14;
inline constexpr unsigned kBinormalAttribute = 15;
inline constexpr unsigned kPointSizeAttribute = kTexCoord0Attribute + 7;
inline constexpr unsigned kAttributeCount = 16;

// One texture stage as far as it shapes the code. Stages after the first disabled one are
// all zero.
struct StageKey {
  uint8_t colorOp = 0;  // D3DTEXTUREOP; 0 past the end of the cascade
  uint8_t alphaOp = 0;
  std::array<uint8_t, 3> colorArgs{};  // arg0, arg1, arg2 (source and modifiers); 0 when unused
  std::array<uint8_t, 3> alphaArgs{};
  uint8_t resultTemp = 0;
  uint8_t texture = 0;         // 0 none bound (samples white), 1 two-dimensional, 2 cube
  uint8_t coordSet = 0;        // texture coordinate set the stage reads
  uint8_t coordSource = 0;     // 0 the set, 1 camera-space normal, 2 position, 3 reflection
  uint8_t transformCount = 0;  // 0: no texture transform; 1-4 components kept
  uint8_t projected = 0;
  auto operator<=>(const StageKey&) const = default;
};

enum class FogKind : uint8_t {
  kOff = 0,
  kVertex = 1,        // factor computed per vertex from view-space depth or range
  kSpecularAlpha = 2,  // factor given by the vertex (pre-transformed or no fog mode)
  kTable = 3,          // factor computed per pixel
};

struct FixedFunctionKey {
  bool pretransformed = false;
  // What the vertex carries.
  bool hasNormal = false;
  bool hasDiffuse = false;
  bool hasSpecular = false;
  std::array<uint8_t, 8> texcoordComponents{};  // 0: the set is absent
  uint8_t positionComponents = 3;
  // Skinning: number of matrices (0 or 1: the world matrix alone) and whether vertex indices
  // choose them.
  uint8_t blendMatrices = 0;
  bool indexedBlend = false;
  // Lighting.
  bool lighting = false;
  std::array<uint8_t, 8> lights{};  // D3DLIGHTTYPE of each enabled light in order, then 0
  bool localViewer = false;
  bool normalizeNormals = false;
  bool specularEnable = false;
  uint8_t diffuseSource = 0;  // D3DMATERIALCOLORSOURCE, already resolved against the vertex
  uint8_t specularSource = 0;
  uint8_t ambientSource = 0;
  uint8_t emissiveSource = 0;
  // Fog.
  FogKind fog = FogKind::kOff;
  uint8_t fogMode = 0;  // D3DFOGMODE of the vertex or table fog
  bool rangeFog = false;
  bool clipPlane = false;
  bool flatShade = false;
  // The alpha test's D3DCMPFUNC; D3DCMP_ALWAYS (8) when the test is off.
  uint8_t alphaCompare = 8;
  std::array<StageKey, 8> stages{};
  auto operator<=>(const FixedFunctionKey&) const = default;
};

struct ShaderSource {
  std::string vertex;
  std::string fragment;
};

// False for keys the generator cannot express.
bool GenerateFixedFunctionShader(const FixedFunctionKey& key, ShaderSource* source);

// Uniform names of the generated programs.
inline constexpr const char* kScreenToClipUniform = "u_screenToClip";
inline constexpr const char* kAlphaRefUniform = "u_alphaRef";

}  // namespace platform::gfx
