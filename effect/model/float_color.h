#pragma once
// Colours as (r, g, b, a) floats from 0 to 1, and their conversion to and from packed ARGB.
#include <array>
#include <cstdint>

namespace efEffect {

using float_color_t = std::array<float, 4>;  // r, g, b, a

// 255 at 1 and above, 0 at 0 and below (and for NaN), else trunc(x 255 + 0.5).
uint8_t ColorChannelByte(float x);
uint32_t PackColor(const float_color_t& colour);
float_color_t UnpackColor(uint32_t argb);

inline uint32_t WithAlpha(uint32_t argb, uint8_t alpha) {
  return (argb & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
}

}  // namespace efEffect
