/*
 * Places the glints at random on a flat disc and hands them over in a single call, so no
 * controller object runs afterwards. Each is created at once with its own start delay, climb and
 * fade, and the sound is requested once after the loop.
 */
#include "effect/library/auras/rising_sparkles.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kSparkleCount = 120;
constexpr double kSparkleSpacing = 0.01;
constexpr double kSparkleLifetime = 1.0;

uint32_t SparkleColour(uint32_t colour) {
  const uint32_t a = colour >> 24;
  // Squaring dims weak colours more than strong ones: an alpha of 200 gives 40000 / 255 = 156,
  // then 93 after the 0.6.
  const uint32_t alpha = static_cast<uint32_t>(static_cast<double>(a * a / 255) * 0.6);
  return (colour & 0x00FFFFFFu) | (alpha << 24);
}

}  // namespace

void SpawnRisingSparkles(const D3DXVECTOR3& centre, uint32_t colour, float radius, int layer) {
  const uint32_t sparkleColour = SparkleColour(colour);
  for (int k = 0; k < kSparkleCount; ++k) {
    const float a = kFullTurn * DrawBelowOne();
    // The square root makes up for the larger area of the outer rings; without it the glints would
    // crowd the centre.
    const float r = std::sqrt(DrawAmount()) * radius;
    const D3DXVECTOR3 point = centre + D3DXVECTOR3(r * std::cos(a), 0.0f, r * std::sin(a));
    const float h = (0.2f * DrawAmount() + 0.2f) * radius;
    CBillboard* sparkle = RegisterWithTexture(
        std::make_unique<CBillboard>(WholeTextureDesc(point, h, 2.0f * h, sparkleColour, 0.0f), layer,
                                     kSparkleLifetime),
        "ball_02");
    if (sparkle == nullptr) continue;
    const float rise = (0.25f * DrawAmount() + 1.0f) * radius;
    sparkle->positionTrack = {MotionLerp3, EaseLinear, {point.x, point.y + rise, point.z}, {}};
    SetEnvelope(*sparkle, 0.1f, 0.7f);
    // The last glint, k = 119, starts after 1.19 s.
    DelayParticle(*sparkle, kSparkleSpacing * k);
  }
  PlayEffectSound("ef077b", 100);
}

void SpawnRisingSparklesPurple(const D3DXVECTOR3& centre, float radius) {
  SpawnRisingSparkles(centre, 0xc8643296, radius, 5);
}

}  // namespace efEffect
