/*
 * Builds a library of effect pictures from small formulas that give a brightness for a point (u,
 * v). The shape makers return such formulas, with the centre at (0, 0) and most shapes fading out
 * by distance 1. Picture and PictureOnBlack run one formula over a whole canvas, while the strip
 * and sheet makers run one per cell. EffectLibraryPictures picks the settings and names the
 * results.
 */
#include "tools/sample_art/effect_library_art.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/sample_art/intensity_paint.h"

namespace sample_art {
namespace {

constexpr double kLibraryPi = 3.14159265358979323846;

// Only the explosion picture passes its own colour; the others made here stay white.
Canvas Picture(int width, int height, const intensity_fn& at, int r = 255, int g = 255, int b = 255) {
  Canvas canvas(width, height);
  Paint(canvas, 0, 0, width, height, r, g, b, at);
  return canvas;
}

// Cuts negative values to 0. Besides ending each shape cleanly, this keeps std::pow from getting a
// negative base, which with a fractional exponent such as 1.5 would give NaN.
double Ramp(double value) { return std::max(0.0, value); }

// A grey picture: see PaintGrey.
Canvas PictureOnBlack(int width, int height, const intensity_fn& at) {
  Canvas canvas(width, height);
  PaintGrey(canvas, 0, 0, width, height, at);
  return canvas;
}

// A soft glow with a hot core: `hardness` sharpens the falloff.
intensity_fn Glow(double hardness) {
  // The setting is captured by value because the formula is used after this call has returned. At
  // distance 0.5 a hardness of 1.5 gives about 0.35 and 3.0 gives 0.125. The core adds light only
  // within distance 0.25 and lifts the centre to 1.6.
  return [hardness](double u, double v) {
    const double d = std::hypot(u, v);
    return std::pow(Ramp(1.0 - d), hardness) + 0.6 * Ramp(1.0 - d * 4.0);
  };
}

intensity_fn LibraryRing(double radius, double thickness) {
  // `thickness` is the reach to each side of the radius, not the full width: radius 0.8 with 0.2
  // shines from 0.6 to 1.0 and peaks at 0.8.
  return [=](double u, double v) { return Ramp(1.0 - std::fabs(std::hypot(u, v) - radius) / thickness); };
}

intensity_fn Cross(double armWidth) {
  return [=](double u, double v) {
    const double horizontal = Ramp(1.0 - std::fabs(v) / armWidth) * Ramp(1.0 - std::fabs(u));
    const double vertical = Ramp(1.0 - std::fabs(u) / armWidth) * Ramp(1.0 - std::fabs(v));
    // Taking the larger arm instead of the sum keeps the crossing from flaring. The factor 1.5
    // holds an arm's middle line at 1 or more out to a third of its length.
    return std::max(horizontal, vertical) * 1.5;
  };
}

// Rays about the centre: `rays` of them, narrowed by `sharpness`, over a small glow.
intensity_fn Star(int rays, double sharpness) {
  return [=](double u, double v) {
    const double d = std::hypot(u, v);
    // The cosine peaks once per ray, and a whole number of rays makes the pattern meet where atan2
    // jumps from pi to -pi. With sharpness 6 a quarter of the way to the next ray is already down
    // to 0.5 to the 6th, about 0.016.
    const double spoke = std::pow(0.5 + 0.5 * std::cos(rays * std::atan2(v, u)), sharpness);
    return spoke * Ramp(1.0 - d) + 0.8 * Ramp(1.0 - d * 3.0);
  };
}

// A lumpy round puff; `seed` turns the lumps.
intensity_fn Puff(double seed) {
  return [=](double u, double v) {
    const double a = std::atan2(v, u);
    // The edge stays between 0.67 and 0.93, so the puff ends before distance 1 and the division
    // below is never by zero. The whole factors 5 and 9 close the outline without a seam.
    const double edge = 0.8 + 0.08 * std::sin(5.0 * a + seed) + 0.05 * std::sin(9.0 * a + 2.0 * seed);
    const double d = std::hypot(u, v) / edge;
    const double grain = 0.85 + 0.15 * std::sin(13.0 * u + seed) * std::sin(11.0 * v - seed);
    return Ramp(1.0 - d * d) * grain;
  };
}

// Four frames of a spark, each a streak along v that shortens from frame to frame.
Canvas SparkStrip() {
  constexpr int kFrame = 32;
  Canvas canvas(kFrame * 4, 64);
  for (int frame = 0; frame < 4; ++frame) {
    // The half lengths are 1.0, 0.8, 0.6 and 0.4, while the width stays the same.
    const double length = 1.0 - 0.2 * frame;
    Paint(canvas, frame * kFrame, 0, kFrame, 64, 255, 255, 255, [length](double u, double v) {
      return Ramp(1.0 - std::fabs(u) * 2.5) * Ramp(1.0 - std::fabs(v) / length) * 1.4;
    });
  }
  return canvas;
}

// 3 x 5 dot digits, one row of bits (left bit first) per line.
constexpr int kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
                                {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// `number` must not be negative, since a minus sign would index outside the digit table. Each dot
// is 2 x 2 pixels, so a digit is 6 wide and 10 high; with a step of 8 the number 13 takes 14
// columns.
void DrawNumber(Canvas& canvas, int left, int top, int number) {
  const std::string text = std::to_string(number);
  for (size_t i = 0; i < text.size(); ++i) {
    const int digit = text[i] - '0';
    for (int row = 0; row < 5; ++row) {
      for (int column = 0; column < 3; ++column) {
        // Column 0 tests the bit worth 4 and column 2 the bit worth 1, so the leftmost dot comes
        // first.
        if ((kDigits[digit][row] >> (2 - column)) & 1) {
          canvas.fill_rect(left + static_cast<int>(i) * 8 + column * 2, top + row * 2,
                           left + static_cast<int>(i) * 8 + column * 2 + 2, top + row * 2 + 2, Argb(255, 255, 255, 255));
        }
      }
    }
  }
}

// Rows of four drops: each frame the splash spreads and thins.
Canvas BloodSheet() {
  constexpr int kCell = 64;
  Canvas canvas(kCell * 4, kCell * 4);
  for (int cell = 0; cell < 16; ++cell) {
    // The column is also the frame, so each row plays the same four steps: size grows from 0.45 to
    // 0.9 while strength drops from 1.0 to 0.4. The turn depends on the whole cell number, which
    // gives each row differently placed lumps.
    const int frame = cell % 4;
    const double size = 0.45 + 0.15 * frame;
    const double fade = 1.0 - 0.2 * frame;
    const double turn = cell * 0.7;
    Paint(canvas, (cell % 4) * kCell, (cell / 4) * kCell, kCell, kCell, 200, 20, 20, [=](double u, double v) {
      const double a = std::atan2(v, u);
      const double edge = size * (0.85 + 0.15 * std::sin(6.0 * a + turn));
      return Ramp(1.0 - std::hypot(u, v) / edge) * 3.0 * fade;
    });
    // The number goes on after the splash so that it stays on top. It counts 0 to 15, left to
    // right and then down.
    DrawNumber(canvas, (cell % 4) * kCell + 2, (cell / 4) * kCell + 2, cell);
  }
  return canvas;
}

// A bubble growing over three frames and bursting in the fourth.
Canvas BubbleSheet() {
  constexpr int kCell = 64;
  Canvas canvas(kCell * 2, kCell * 2);
  for (int frame = 0; frame < 4; ++frame) {
    // The radii are 0.45, 0.6, 0.75 and 0.75 again: the burst frame keeps the last full size.
    const double radius = 0.45 + 0.15 * std::min(frame, 2);
    const bool burst = frame == 3;
    Paint(canvas, (frame % 2) * kCell, (frame / 2) * kCell, kCell, kCell, 255, 255, 255, [=](double u, double v) {
      const double rim = Ramp(1.0 - std::fabs(std::hypot(u, v) - radius) / 0.12);
      const double gloss = 0.8 * Ramp(1.0 - std::hypot(u + 0.3 * radius, v + 0.3 * radius) / 0.15);
      if (!burst) return std::max(rim * 0.9, gloss) + 0.15 * Ramp(1.0 - std::hypot(u, v) / radius);
      // The sine is above 0.2 in eight separate stretches round the circle, so the rim breaks into
      // eight arcs, and the gloss and faint filling are gone.
      return rim * (std::sin(8.0 * std::atan2(v, u)) > 0.2 ? 0.9 : 0.0);
    });
  }
  return canvas;
}

// Gust arcs: `arcs` curved strokes spiralling round the centre.
intensity_fn Gust(int arcs, double twist) {
  return [=](double u, double v) {
    const double d = std::hypot(u, v);
    // The angle shifts by `twist` radians at distance 1, which bends the strokes; a negative twist
    // bends them the other way.
    const double a = std::atan2(v, u) + twist * d;
    const double stroke = std::pow(0.5 + 0.5 * std::cos(arcs * a), 6.0);
    // The last factor is 0 up to distance 0.1 and leaves the eye of the gust clear. With the fade
    // to the rim, the strokes are brightest at distance 0.55.
    return stroke * Ramp(1.0 - d) * Ramp(d * 3.0 - 0.3);
  };
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> EffectLibraryPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("ball_03", Picture(64, 64, Glow(1.5)));
  pictures.emplace_back("ball_05", Picture(64, 64, Glow(3.0)));
  // The only picture here painted as grey through PaintGrey.
  pictures.emplace_back("circle_02", PictureOnBlack(128, 128, LibraryRing(0.85, 0.12)));
  pictures.emplace_back("circle_04", Picture(128, 128, LibraryRing(0.8, 0.2)));
  pictures.emplace_back("circle_11", Picture(128, 128, LibraryRing(0.9, 0.08)));
  pictures.emplace_back("circle_18", Picture(128, 128, [](double u, double v) {
                          return std::max(LibraryRing(0.85, 0.1)(u, v), 0.35 * Ramp(1.0 - std::hypot(u, v)));
                        }));
  pictures.emplace_back("circle_30", Picture(128, 128, LibraryRing(0.7, 0.3)));
  pictures.emplace_back("s_ring0", Picture(128, 128, [](double u, double v) {
                          const double d = std::hypot(u, v);
                          // The power of 20 narrows the twelve peaks to thin marks. The distance
                          // test below confines them to the band between the two rings.
                          const double marks = std::pow(0.5 + 0.5 * std::cos(12.0 * std::atan2(v, u)), 20.0);
                          return std::max({LibraryRing(0.92, 0.05)(u, v), LibraryRing(0.7, 0.04)(u, v),
                                           marks * (d > 0.72 && d < 0.9 ? 1.0 : 0.0)});
                        }));
  pictures.emplace_back("cross_00", Picture(64, 64, Cross(0.12)));
  pictures.emplace_back("cross_01", Picture(64, 64, Cross(0.25)));
  pictures.emplace_back("hit1", Picture(64, 64, Star(8, 6.0)));
  pictures.emplace_back("hit2", Picture(32, 128, [](double u, double v) {
                          // The light across u ends at 0.5 on either side, leaving a slim streak
                          // in the tall picture.
                          return Ramp(1.0 - u * u * 4.0) * Ramp(1.0 - std::fabs(v)) * 1.3;
                        }));
  pictures.emplace_back("shine_00", Picture(128, 128, Star(4, 24.0)));
  pictures.emplace_back("smoke", Picture(64, 64, Puff(0.0)));
  pictures.emplace_back("smoke_00", Picture(64, 64, Puff(2.0)));
  pictures.emplace_back("spark_ball", SparkStrip());
  pictures.emplace_back("explo_00", Picture(64, 64, Puff(4.0), 255, 200, 120));
  pictures.emplace_back("effect06", Picture(64, 64, [](double u, double v) {
                          // The cosine is the same at u = -1 and u = 1, with a factor of 0.2, so
                          // the left and right sides match.
                          return (0.6 + 0.4 * std::cos(u * kLibraryPi)) * Ramp(1.0 - std::fabs(v));
                        }));
  pictures.emplace_back("effect09", Picture(64, 64, [](double u, double v) {
                          // The squared cosine repeats four times from u = -1 to 1, swinging the
                          // factor between 0.5 and 1. The second factor falls from 1 at v = -1 to
                          // 0 at v = 1.
                          return (0.5 + 0.5 * std::pow(std::cos(u * 2.0 * kLibraryPi), 2.0)) * (0.5 - 0.5 * v);
                        }));
  pictures.emplace_back("blood_00", BloodSheet());
  pictures.emplace_back("bubble_00", BubbleSheet());
  pictures.emplace_back("wind_00", Picture(64, 64, Gust(3, 2.5)));
  pictures.emplace_back("wind_03", Picture(64, 64, Gust(2, -3.5)));
  return pictures;
}

}  // namespace sample_art
