/*
 * Fills a white canvas with an alpha that falls with the squared distance from the centre.
 */
#include "tools/sample_art/shadow_art.h"

namespace sample_art {

Canvas ShadowImage() {
  Canvas canvas(kShadowImageSize, kShadowImageSize, Argb(0, 255, 255, 255));
  const double centre = kShadowImageSize / 2.0;
  const double radius = centre - 1.0;
  for (int y = 0; y < kShadowImageSize; ++y)
    for (int x = 0; x < kShadowImageSize; ++x) {
      const double dx = (x + 0.5 - centre) / radius;
      const double dy = (y + 0.5 - centre) / radius;
      // Halfway to the rim the falloff is 0.75, alpha 191. Beyond the rim it is negative, and
      // those pixels stay clear white.
      const double falloff = 1.0 - (dx * dx + dy * dy);
      if (falloff <= 0.0) continue;
      canvas.set(x, y, Argb(static_cast<int>(falloff * 255.0 + 0.5), 255, 255, 255));
    }
  return canvas;
}

}  // namespace sample_art
