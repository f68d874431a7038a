/*
 * Sets each pixel's alpha from its distance to the centre, leaving the colour black.
 */
#include "tools/sample_art/scope_hole_art.h"

#include <algorithm>
#include <cmath>

namespace sample_art {

Canvas ScopeHoleImage() {
  Canvas canvas(kScopeHoleSize, kScopeHoleSize, Argb(255, 0, 0, 0));
  const double centre = kScopeHoleSize / 2.0;
  // For size 64 the fade runs from 19.2 to 31 pixels. Even the middle of an edge, 31.5 from the
  // centre, is then fully opaque.
  const double clear_radius = centre * 0.6;
  const double dark_radius = centre - 1.0;
  for (int y = 0; y < kScopeHoleSize; ++y)
    for (int x = 0; x < kScopeHoleSize; ++x) {
      const double distance = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
      const double ramp = std::clamp((distance - clear_radius) / (dark_radius - clear_radius), 0.0, 1.0);
      // Smoothstep: the slope is zero at both ends, so the fade shows no visible ring.
      const double eased = ramp * ramp * (3.0 - 2.0 * ramp);
      canvas.set(x, y, Argb(static_cast<int>(eased * 255.0 + 0.5), 0, 0, 0));
    }
  return canvas;
}

}  // namespace sample_art
