/*
 * Turns a record with the hue in degrees and the other parts on a 0 to 255 scale into packed ARGB,
 * using integers only. The hue's 60-degree sector decides which channels get the full value and
 * which get one of three reduced levels.
 */
#include "app/settings/settings.h"

namespace {

// The products of a damaged record may pass 32 bits: they wrap around as the original's
// 32-bit arithmetic did, without undefined behaviour.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

}  // namespace

uint32_t HsvToArgb(const WndColorHsvRecord& colour) {
  const int32_t hue = colour.hue;
  const int32_t saturation = colour.saturation;
  const int32_t value = colour.value;
  int32_t red = value;
  int32_t green = value;
  int32_t blue = value;
  if (saturation != 0) {
    const int32_t sector = hue / 60;
    const int32_t f = hue % 60;
    // 15300 is 60 * 255, the full scale of f * saturation. Hue 90 with saturation and value 255
    // gives sector 1, f 30, p 0 and q 127, hence red 127, green 255, blue 0.
    const int32_t p = Wrap(int64_t{value} * Wrap(int64_t{255} - saturation)) / 255;
    const int32_t q = Wrap(int64_t{value} * Wrap(int64_t{15300} - Wrap(int64_t{f} * saturation))) / 15300;
    const int32_t t =
        Wrap(int64_t{value} * Wrap(int64_t{15300} - Wrap(int64_t{60 - f} * saturation))) / 15300;
    switch (sector % 6) {
      case 0: red = value; green = t; blue = p; break;
      case 1: red = q; green = value; blue = p; break;
      case 2: red = p; green = value; blue = t; break;
      case 3: red = p; green = q; blue = value; break;
      case 4: red = t; green = p; blue = value; break;
      default: red = value; green = p; blue = q; break;
    }
  }
  return static_cast<uint32_t>(colour.alpha) << 24 | (static_cast<uint32_t>(red) & 0xFF) << 16 |
         (static_cast<uint32_t>(green) & 0xFF) << 8 | (static_cast<uint32_t>(blue) & 0xFF);
}
