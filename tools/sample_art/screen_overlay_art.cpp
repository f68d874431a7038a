/*
 * Builds three screen tints from one routine, which differ in colour, peak alpha and how far the
 * rim reaches inward.
 */
#include "tools/sample_art/screen_overlay_art.h"

#include <algorithm>

namespace sample_art {
namespace {

// Opaque at the edges, clear from `reach` of the half size inward, with a smooth shoulder.
Canvas RimOverlay(int r, int g, int b, int peak_alpha, double reach) {
  Canvas canvas(kScreenOverlayWidth, kScreenOverlayHeight, Argb(0, r, g, b));
  const double half_w = kScreenOverlayWidth / 2.0;
  const double half_h = kScreenOverlayHeight / 2.0;
  for (int y = 0; y < kScreenOverlayHeight; ++y)
    for (int x = 0; x < kScreenOverlayWidth; ++x) {
      const double dx = (x + 0.5 - half_w) / half_w;
      const double dy = (y + 0.5 - half_h) / half_h;
      // Taking the larger of the two offsets makes the rim follow the screen's rectangle. They are
      // squared, so a reach of 0.45 starts the tint at about 0.67 of the half size.
      const double edge = std::max(dx * dx, dy * dy);
      const double t = std::clamp((edge - reach) / (1.0 - reach), 0.0, 1.0);
      const double strength = t * t * (3.0 - 2.0 * t);
      // Skipped pixels keep the tint's colour at alpha 0 from the canvas fill.
      if (strength <= 0.0) continue;
      canvas.set(x, y, Argb(static_cast<int>(strength * peak_alpha + 0.5), r, g, b));
    }
  return canvas;
}

}  // namespace

Canvas AlertOverlay() { return RimOverlay(230, 24, 24, 200, 0.45); }
Canvas MiasmaOverlay() { return RimOverlay(96, 150, 40, 255, 0.2); }
Canvas SilenceOverlay() { return RimOverlay(150, 190, 255, 180, 0.5); }

}  // namespace sample_art
