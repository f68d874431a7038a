/*
 * Computes the effect pictures from formulas and returns them with their names. Each drawing gives
 * Paint a function of the position in a cell; its value is highest at the middle and falls to zero
 * on an outline whose radius depends on the angle.
 */
#include "tools/sample_art/arrow_blood_effect_art.h"

#include <algorithm>
#include <cmath>

#include "tools/sample_art/intensity_paint.h"

namespace sample_art {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// A splash with eight drips round its edge, wider and fainter frame by frame.
Canvas BigBloodSheet() {
  constexpr int kCell = 64;
  Canvas canvas(kCell * 4, kCell * 4);
  for (int cell = 0; cell < 16; ++cell) {
    const int frame = cell % 4;
    // From frame 0 to 3 the size grows from 0.4 to 0.91 while the fade falls from 1.0 to 0.34.
    const double size = 0.4 + 0.17 * frame;
    const double fade = 1.0 - 0.22 * frame;
    const double turn = (cell / 4) * 0.4;
    Paint(canvas, (cell % 4) * kCell, (cell / 4) * kCell, kCell, kCell, 170, 10, 10, [=](double u, double v) {
      const double a = std::atan2(v, u) + turn;
      // The absolute cosine of 4a peaks eight times a turn, and the eighth power narrows the peaks
      // into drips. The radius runs from 0.8 to 1.0 of size.
      const double edge = size * (0.8 + 0.2 * std::pow(std::fabs(std::cos(4.0 * a)), 8.0));
      return (1.0 - std::hypot(u, v) / edge) * 4.0 * fade;
    });
  }
  return canvas;
}

// Five lobes round a short stem, the lobes' tips pointed.
Canvas MapleLeaf() {
  constexpr int kSize = 64;
  Canvas canvas(kSize, kSize);
  Paint(canvas, 0, 0, kSize, kSize, 255, 255, 255, [](double u, double v) {
    // The angle is zero towards negative v, so one lobe points exactly away from the stem.
    const double a = std::atan2(-v, u) - kTwoPi / 4.0;
    // Half of five in the cosine gives five peaks a turn once the sign is dropped; the radius runs
    // from 0.55 to 0.9.
    const double lobes = 0.55 + 0.35 * std::pow(std::fabs(std::cos(2.5 * a)), 3.0);
    const double leaf = (1.0 - std::hypot(u, v) / lobes) * 6.0;
    const double stem = std::fabs(u) < 0.05 && v > 0.0 && v < 0.9 ? 1.0 : 0.0;
    return std::max(leaf, stem);
  });
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> ArrowBloodEffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("blood_01", BigBloodSheet());
  pictures.emplace_back("maple", MapleLeaf());
  return pictures;
}

}  // namespace sample_art
