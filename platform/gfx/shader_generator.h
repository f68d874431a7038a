#pragma once
// The fixed-function pipeline as GLSL: each distinct combination of the states that shape the
// pipeline (the key) becomes one generated program.
#include <compare>
#include <cstdint>
#include <string>

namespace platform::gfx {

// Vertex attribute locations shared by every generated program.
inline constexpr unsigned kPositionAttribute = 0;
inline constexpr unsigned kDiffuseAttribute = 1;

struct FixedFunctionKey {
  bool pretransformed = false;
  // The alpha test's D3DCMPFUNC; D3DCMP_ALWAYS (8) when the test is off.
  uint8_t alphaCompare = 8;
  auto operator<=>(const FixedFunctionKey&) const = default;
};

struct ShaderSource {
  std::string vertex;
  std::string fragment;
};

// False for keys the generator cannot express.
bool GenerateFixedFunctionShader(const FixedFunctionKey& key, ShaderSource* source);

// Name of the vec4 uniform that maps pre-transformed screen positions to clip space:
// xy scale, zw offset.
inline constexpr const char* kScreenToClipUniform = "u_screenToClip";
// Name of the float uniform holding the alpha test's reference, 0-255.
inline constexpr const char* kAlphaRefUniform = "u_alphaRef";

}  // namespace platform::gfx
