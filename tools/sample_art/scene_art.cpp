/*
 * Paints the sample room from one routine, so that the day and night pictures share their geometry
 * and differ in colours and the moon. The background and the gallery return the whole room, while
 * the night patch is a cut-out of the night one that lines up pixel for pixel with the day room.
 * The wipe rule is a separate gradient.
 */
#include "tools/sample_art/scene_art.h"

#include <cmath>

#include "tools/sample_art/shapes.h"

namespace sample_art {
namespace {

// The night patch covers x 120 to 480 and y 80 to 400, and the window with its 12-pixel frame
// covers 148 to 452 and 98 to 382. When moving the window, keep it inside the patch, or part of it
// stays in daylight.
constexpr int kWindowLeft = 160, kWindowTop = 110, kWindowRight = 440, kWindowBottom = 370;

// Blends each colour channel linearly and always returns an opaque colour. t is not clamped, so a
// result is meant for use only with t in 0..1.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  const auto channel = [&](int shift) {
    const double from = (a >> shift) & 0xFF, to = (b >> shift) & 0xFF;
    return static_cast<uint32_t>(std::lround(from + (to - from) * t)) << shift;
  };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// The room as it is at day or at night; the patch is cut from the night room.
Canvas Room(bool night) {
  Canvas canvas(1280, 720);
  const uint32_t wallTop = night ? Argb(255, 40, 38, 60) : Argb(255, 222, 210, 186);
  const uint32_t wallBottom = night ? Argb(255, 28, 26, 44) : Argb(255, 196, 180, 152);
  for (int y = 0; y < 720; ++y) {
    // Both colours are mixed for each row but one is used: the wall's t passes 1 below row 540 and
    // the floor's is negative above it, and those results are dropped.
    const uint32_t wall = Mix(wallTop, wallBottom, y / 540.0);
    const uint32_t floor = Mix(night ? Argb(255, 30, 22, 20) : Argb(255, 128, 90, 60),
                               night ? Argb(255, 20, 14, 12) : Argb(255, 96, 64, 40), (y - 540) / 180.0);
    canvas.fill_rect(0, y, 1280, y + 1, y < 540 ? wall : floor);
  }
  // The window: sky, frame and cross bars; at night a moon.
  for (int y = kWindowTop; y < kWindowBottom; ++y) {
    const double t = static_cast<double>(y - kWindowTop) / (kWindowBottom - kWindowTop);
    const uint32_t sky = night ? Mix(Argb(255, 8, 10, 40), Argb(255, 24, 30, 80), t)
                               : Mix(Argb(255, 120, 180, 240), Argb(255, 200, 230, 250), t);
    canvas.fill_rect(kWindowLeft, y, kWindowRight, y + 1, sky);
  }
  if (night) {
    for (int y = -30; y <= 30; ++y) {
      for (int x = -30; x <= 30; ++x) {
        const double distance = std::sqrt(static_cast<double>(x * x + y * y));
        // The weight softens the moon's last pixel: full up to distance 29, nothing at 30.
        if (distance <= 30.0) canvas.blend(360 + x, 170 + y, Argb(255, 240, 236, 200), std::min(1.0, 30.0 - distance));
      }
    }
  }
  const uint32_t wood = night ? Argb(255, 50, 36, 30) : Argb(255, 120, 84, 50);
  // The top and bottom pieces run 12 pixels past the window on both sides to fill the corners; the
  // side pieces span the window's height alone.
  canvas.fill_rect(kWindowLeft - 12, kWindowTop - 12, kWindowRight + 12, kWindowTop, wood);
  canvas.fill_rect(kWindowLeft - 12, kWindowBottom, kWindowRight + 12, kWindowBottom + 12, wood);
  canvas.fill_rect(kWindowLeft - 12, kWindowTop, kWindowLeft, kWindowBottom, wood);
  canvas.fill_rect(kWindowRight, kWindowTop, kWindowRight + 12, kWindowBottom, wood);
  canvas.fill_rect((kWindowLeft + kWindowRight) / 2 - 4, kWindowTop, (kWindowLeft + kWindowRight) / 2 + 4, kWindowBottom, wood);
  canvas.fill_rect(kWindowLeft, (kWindowTop + kWindowBottom) / 2 - 4, kWindowRight, (kWindowTop + kWindowBottom) / 2 + 4, wood);
  // A table and a shelf, so that the room has something in it.
  RoundedBox(canvas, 760, 420, 1120, 450, 6, 3, night ? Argb(255, 60, 40, 32) : Argb(255, 150, 100, 60),
             night ? Argb(255, 30, 20, 16) : Argb(255, 90, 60, 36));
  canvas.fill_rect(790, 450, 810, 600, wood);
  canvas.fill_rect(1070, 450, 1090, 600, wood);
  RoundedBox(canvas, 560, 140, 700, 420, 4, 3, night ? Argb(255, 44, 34, 30) : Argb(255, 140, 96, 64),
             night ? Argb(255, 24, 18, 14) : Argb(255, 80, 56, 36));
  return canvas;
}

}  // namespace

Canvas RoomBackground() { return Room(false); }

Canvas RoomNightPatch() {
  const Canvas night = Room(true);
  Canvas patch(360, 320);
  for (int y = 0; y < patch.height(); ++y) {
    for (int x = 0; x < patch.width(); ++x) patch.set(x, y, night.at(kNightPatchX + x, kNightPatchY + y));
  }
  return patch;
}

// Number 2 is the night room; any other number gives the day room.
Canvas GalleryRoom(int number) { return Room(number == 2); }

Canvas WipeRule() {
  Canvas canvas(320, 180);
  for (int y = 0; y < 180; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Dividing by 319 and 179, the last column and row, makes the range exact: 0 at the top
      // left, 128 at the top right, 255 at the bottom right.
      const auto level = static_cast<int>(std::lround((x / 319.0 + y / 179.0) / 2.0 * 255.0));
      canvas.set(x, y, Argb(level, level, level, level));
    }
  }
  return canvas;
}

}  // namespace sample_art
