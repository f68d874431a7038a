/*
 * Packs a float colour into one 32-bit word, clamping each channel first so that none spills into
 * its neighbour's byte.
 */
#include "scene3d/brannit/object_colour.h"

namespace brannit {
namespace {

uint32_t colour_byte(float c) {
  if (c >= 1.0f) return 255;
  if (c <= 0.0f) return 0;
  return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

}  // namespace

uint32_t PackObjectColour(const float4& rgba) {
  return colour_byte(rgba.w) << 24 | colour_byte(rgba.x) << 16 | colour_byte(rgba.y) << 8 | colour_byte(rgba.z);
}

}  // namespace brannit
