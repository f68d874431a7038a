#include "tools/sample_art/heal_trap_effect_art.h"

#include <algorithm>
#include <cmath>

#include "tools/sample_art/intensity_paint.h"

namespace sample_art {
namespace {

int GlintByte(double level) { return static_cast<int>(255.0 * std::clamp(level, 0.0, 1.0) + 0.5); }

// A bright core fading out, with a faint rim like a bubble's edge catching the light.
Canvas BubbleGlitter() {
  constexpr int kSize = 32;
  Canvas canvas(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double px = (x + 0.5) / kSize * 2.0 - 1.0;
      const double py = (y + 0.5) / kSize * 2.0 - 1.0;
      const double d = std::hypot(px, py);
      const double core = std::pow(std::max(0.0, 1.0 - d / 0.5), 2.0);
      const double rim = std::max(0.0, 1.0 - std::fabs(d - 0.8) / 0.12) * 0.5;
      canvas.set(x, y, Argb(GlintByte(std::max(core, rim)), 255, 255, 255));
    }
  }
  return canvas;
}

constexpr double kHealTrapPi = 3.14159265358979;

// 1 on a line of half width `w` at distance d, softly falling off.
double Stroke(double d, double w) { return std::clamp(1.5 - std::fabs(d) / w, 0.0, 1.0); }

// Eight spokes and five octagonal threads, fading at the rim.
Canvas SpiderWeb() {
  Canvas canvas(128, 128);
  Paint(canvas, 0, 0, 128, 128, 255, 255, 255, [](double u, double v) {
    const double r = std::hypot(u, v);
    if (r > 0.98) return 0.0;
    const double sector = kHealTrapPi / 4.0;
    const double a = std::atan2(v, u) + kHealTrapPi;
    const double off = std::fmod(a, sector) - sector / 2.0;
    const double spoke = Stroke(r * std::sin(sector / 2.0 - std::fabs(off)), 0.012);
    const double across = r * std::cos(off) / std::cos(sector / 2.0);
    const double thread = Stroke(across - 0.19 * std::round(across / 0.19), 0.012) * (across > 0.1 ? 1.0 : 0.0);
    return std::max(spoke, thread) * (1.0 - 0.4 * r);
  });
  return canvas;
}

// Sixteen 64 x 64 notes: one, two joined or three joined heads, stems and flags varying by cell.
Canvas MusicNotes() {
  Canvas canvas(256, 256);
  for (int n = 0; n < 16; ++n) {
    const int heads = 1 + n % 3;
    const int flags = n / 4 % 3;
    Paint(canvas, (n & 3) * 64, (n >> 2) * 64, 64, 64, 255, 255, 255, [=](double u, double v) {
      double level = 0.0;
      const double spacing = heads == 1 ? 0.0 : 1.0 / heads;
      for (int h = 0; h < heads; ++h) {
        const double hx = -0.2 - spacing * (heads - 1) / 2.0 + spacing * h;
        const double hy = 0.5 - 0.1 * h;
        const double ex = (u - hx) * std::cos(0.4) + (v - hy) * std::sin(0.4);
        const double ey = -(u - hx) * std::sin(0.4) + (v - hy) * std::cos(0.4);
        level = std::max(level, std::clamp((1.0 - std::hypot(ex / 0.2, ey / 0.14)) * 8.0, 0.0, 1.0));
        const double sx = hx + 0.18;
        if (v < hy && v > -0.7 - 0.1 * h) level = std::max(level, Stroke(u - sx, 0.03));
      }
      if (heads > 1) {
        const double beamY = -0.7 + (u + 0.2) * 0.1;
        if (u > -0.2 - spacing * (heads - 1) / 2.0 && u < 0.02 + spacing * (heads - 1) / 2.0) {
          level = std::max(level, Stroke(v - beamY, 0.06));
        }
      } else {
        for (int f = 0; f < flags; ++f) {
          const double fy = -0.7 + 0.22 * f + 0.3 * (u + 0.02) * (u + 0.02) * 3.0;
          if (u > -0.02 && u < 0.4) level = std::max(level, Stroke(v - fy, 0.05));
        }
      }
      return level;
    });
  }
  return canvas;
}

// A paper doll: round head, arms held out and a robe widening to its hem, with a red seal.
Canvas Shikigami() {
  Canvas canvas(64, 128);
  Paint(canvas, 0, 0, 64, 128, 250, 248, 240, [](double u, double v) {
    const double head = std::hypot(u / 0.34, (v + 0.72) / 0.17) <= 1.0 ? 1.0 : 0.0;
    const double arms = (std::fabs(v + 0.42) < 0.07 && std::fabs(u) < 0.9) ? 1.0 : 0.0;
    const double robeWidth = 0.3 + 0.55 * (v + 0.5) / 1.45;
    const double robe = (v > -0.52 && v < 0.95 && std::fabs(u) < robeWidth) ? 1.0 : 0.0;
    return std::max({head, arms, robe});
  });
  for (int y = 60; y < 72; ++y) {
    for (int x = 26; x < 38; ++x) canvas.set(x, y, Argb(255, 200, 40, 40));
  }
  return canvas;
}

// A clear bubble: a bright rim, a faint inside and a highlight near the top left.
Canvas MagicBubble() {
  Canvas canvas(128, 128);
  Paint(canvas, 0, 0, 128, 128, 255, 255, 255, [](double u, double v) {
    const double r = std::hypot(u, v);
    if (r > 0.97) return 0.0;
    const double rim = std::pow(r / 0.97, 6.0);
    const double shine = std::max(0.0, 1.0 - std::hypot(u + 0.4, v + 0.45) / 0.18);
    return std::max(0.15 + 0.85 * rim, shine);
  });
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> HealTrapEffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("Bubble_add", BubbleGlitter());
  pictures.emplace_back("s_spiderweb", SpiderWeb());
  pictures.emplace_back("musical01", MusicNotes());
  pictures.emplace_back("shikigami", Shikigami());
  pictures.emplace_back("mag_deff", MagicBubble());
  return pictures;
}

}  // namespace sample_art
