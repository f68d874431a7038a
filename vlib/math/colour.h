#pragma once
// Colour helpers: a float colour packed as A8R8G8B8, and premultiplied alpha.
#include <cstdint>

namespace velkor {

struct color_t {
  float r;
  float g;
  float b;
  float a;
};

}  // namespace velkor

// Each channel times 255, truncated (channels outside 0..1 are not clamped), packed as
// (a << 24) | (r << 16) | (g << 8) | b.
std::uint32_t ToARGB(const velkor::color_t& colour);

// Red, green and blue each become channel * alpha / 255; alpha stays.
std::uint32_t PremultiplyARGB(std::uint32_t colour);
