/*
 * Paints faces and the trail strip in memory: each call starts a canvas of its own, draws on it
 * and returns it, so the calls share nothing but the size constants. A face starts as a plain
 * skin-coloured square, on which the mood picks first the eyes and then the mouth.
 */
#include "tools/sample_art/puppet_face_art.h"

#include <cmath>

#include "tools/sample_art/shapes.h"

namespace sample_art {

namespace {

constexpr int kFaceSize = 64;
constexpr int kTrailWidth = 64;
constexpr int kTrailHeight = 32;

}  // namespace

Canvas PuppetFace(FaceMood mood) {
  const uint32_t skin = Argb(255, 250, 222, 196);
  const uint32_t ink = Argb(255, 60, 40, 36);
  Canvas canvas(kFaceSize, kFaceSize, skin);
  // Eyes: round when calm, slanted slits when angry, shut lines when hurt.
  for (int side = 0; side < 2; ++side) {
    const double centre = side == 0 ? 20.0 : 44.0;
    switch (mood) {
      case FaceMood::kNeutral:
        // With a thickness of 0 each inside sample counts as fill, so the outline colour never
        // shows.
        RoundedBox(canvas, centre - 4, 22, centre + 4, 32, 4, 0, ink, ink);
        break;
      case FaceMood::kAngry: {
        // The inner corner is the one nearer the nose, which mirrors the eyes: x 26 for the left
        // one, x 38 for the right.
        const double inner = side == 0 ? centre + 6 : centre - 6;
        const double outer = side == 0 ? centre - 6 : centre + 6;
        FillTriangle(canvas, outer, 22, inner, 28, outer, 30, ink);
        break;
      }
      case FaceMood::kHurt:
        canvas.fill_rect(static_cast<int>(centre) - 6, 26, static_cast<int>(centre) + 6, 29, ink);
        break;
    }
  }
  // Mouth: a line, a tight bar, an open oval.
  switch (mood) {
    case FaceMood::kNeutral: canvas.fill_rect(26, 44, 38, 46, ink); break;
    case FaceMood::kAngry: canvas.fill_rect(22, 44, 42, 48, Argb(255, 150, 30, 30)); break;
    case FaceMood::kHurt: RoundedBox(canvas, 26, 40, 38, 52, 6, 0, ink, ink); break;
  }
  return canvas;
}

Canvas TrailTexture() {
  Canvas canvas(kTrailWidth, kTrailHeight, 0);
  for (int y = 0; y < kTrailHeight; ++y) {
    // Row centres map to -1..1: row 0 gives -0.969 and alpha 16, row 15 gives -0.031 and alpha
    // 255.
    const double across = (y + 0.5) / kTrailHeight * 2.0 - 1.0;
    const int alpha = static_cast<int>(std::lround(255.0 * (1.0 - across * across)));
    for (int x = 0; x < kTrailWidth; ++x) canvas.set(x, y, Argb(alpha, 255, 236, 200));
  }
  return canvas;
}

}  // namespace sample_art
