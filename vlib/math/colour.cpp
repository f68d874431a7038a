/*
 * Packs float colours into 32-bit integers and scales packed colours by their own alpha.
 */
#include "vlib/math/colour.h"

#include "vlib/math/rounding.h"

std::uint32_t ToARGB(const velkor::color_t& colour) {
  const auto channel = [](float value) {
    // 0.5 gives 127, from 127.5; 2.0 gives 510, whose ninth bit runs into the channel above.
    return static_cast<std::uint32_t>(velkor::truncate_to_int32(value * 255.0f));
  };
  return (channel(colour.a) << 24) | (channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b);
}

std::uint32_t PremultiplyARGB(std::uint32_t colour) {
  const std::uint32_t alpha = colour >> 24;
  const std::uint32_t red = ((colour >> 16) & 0xFF) * alpha / 255;
  const std::uint32_t green = ((colour >> 8) & 0xFF) * alpha / 255;
  const std::uint32_t blue = (colour & 0xFF) * alpha / 255;
  return (alpha << 24) | (red << 16) | (green << 8) | blue;
}
