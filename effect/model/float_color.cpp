/*
 * Converts colours between packed ARGB and floats, rounding to the nearest byte so that unpacking
 * and repacking gives the same value back.
 */
#include "effect/model/float_color.h"

namespace efEffect {

uint8_t ColorChannelByte(float x) {
  if (x >= 1.0f) return 255;
  // Written as a negated test so that NaN, which fails each comparison, also gives 0.
  if (!(x > 0.0f)) return 0;
  return static_cast<uint8_t>(static_cast<uint32_t>(x * 255.0f + 0.5f));
}

uint32_t PackColor(const float_color_t& colour) {
  return static_cast<uint32_t>(ColorChannelByte(colour[3])) << 24 |
         static_cast<uint32_t>(ColorChannelByte(colour[0])) << 16 |
         static_cast<uint32_t>(ColorChannelByte(colour[1])) << 8 | ColorChannelByte(colour[2]);
}

float_color_t UnpackColor(uint32_t argb) {
  const auto channel = [argb](int shift) {
    return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f;
  };
  return {channel(16), channel(8), channel(0), channel(24)};
}

}  // namespace efEffect
