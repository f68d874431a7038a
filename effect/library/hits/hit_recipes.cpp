/*
 * Makes single particles, and one shower of them, with the size, motion and fade their callers
 * share. Each recipe builds the particle, registers it with its texture and only then sets its
 * tracks, since registration can fail; single recipes then return null, which callers must check,
 * while the shower skips that spark. The streak of a fan instead leaves all of this to
 * SpawnRadialSpark and passes on its result.
 */
#include "effect/library/hits/hit_recipes.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/spawners/spark_particles.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kHitRecipeLayer = 5;

}  // namespace

D3DXVECTOR3 DrawHitDirection() {
  // Separate statements fix the order of the two draws, which the arguments of one call would not.
  const float pitch = kFullTurn * DrawBelowOne();
  const float yaw = kFullTurn * DrawBelowOne();
  return DirectionFromAngles(yaw, pitch);
}

CPrimitive* SpawnWindStreak(const D3DXVECTOR3& position, float startHalfSize, float endHalfSize, float rotation,
                            uint32_t colour, const D3DXVECTOR3* facing, double lifetime) {
  const bool standing = facing != nullptr;
  // `facing` is read only when it is given; the flat streak gets the vertical as its axis instead.
  auto made = std::make_unique<CPrimitive>(
      WholeTextureDesc(position, startHalfSize, startHalfSize, colour, rotation), kHitRecipeLayer, standing,
      standing ? *facing : D3DXVECTOR3(0.0f, 1.0f, 0.0f), lifetime);
  CPrimitive* streak = RegisterWithTexture(std::move(made), "wind_00");
  if (streak == nullptr) return nullptr;
  SetSizeTrack(*streak, EaseSquare, endHalfSize, endHalfSize);
  SetEnvelope(*streak, 0.3f, 0.7f);
  streak->depthTest = true;
  return streak;
}

void SpawnSparkShower(const D3DXVECTOR3& position, float radius, float sparkUnit, uint32_t rgb, float upSign,
                      float drift) {
  const float q = sparkUnit;
  for (int i = 0; i < 24; ++i) {
    const float a = kFullTurn * DrawBelowOne();
    // Uniform in the distance, not in the area, so the sparks start more densely near the centre
    // of the disc.
    const float d = DrawAmount() * radius;
    const D3DXVECTOR3 start = position + D3DXVECTOR3(std::cos(a) * d, 0.0f, std::sin(a) * d);
    const float h = (0.15f + 0.35f * DrawAmount()) * q;
    // Gives 140 to 254.
    const uint32_t alpha = 140u + velkor::random_u32() % 115u;
    const double lifetime = 0.8 + 0.4 * RandomUnit();
    auto made = std::make_unique<CBillboard>(WholeTextureDesc(start, h, h, (alpha << 24) | (rgb & 0x00FFFFFFu), 0.0f),
                                             kHitRecipeLayer, lifetime);
    CBillboard* spark = RegisterWithTexture(std::move(made), "ball_02");
    if (spark == nullptr) continue;
    const D3DXVECTOR3 dir = DrawHitDirection();
    const float k = 1.8f - 1.4f * DrawAmount();
    const float m = (1.0f + DrawAmount()) * q;
    const float w = 7.0f + 7.0f * DrawAmount();
    // The first triple is the starting velocity, the second the acceleration. The unit enters the
    // lift twice: with w = 10 it is 10 at q = 1 but 0.5 * 10 * 0.5 = 2.5 at q = 0.5. Drift is
    // scaled by q once.
    spark->positionTrack = {MotionBallistic3,
                            EaseLinear,
                            {q * (drift + k * dir.x * m), q * (upSign * w * q + k * dir.y), q * k * dir.z * m},
                            {0.0f, -15.0f * q, 0.0f}};
    SetEnvelope(*spark, 0.0f, 0.7f);
  }
}

CBillboard* SpawnStreakFan(const D3DXVECTOR3& position, uint32_t rgb, double lifetime, float halfLength,
                           float rotation) {
  // Keeps the streak thin: 0.002 to 0.02 of its half length.
  const float w = (0.002f + 0.018f * DrawAmount()) * halfLength;
  const uint32_t alpha = 160u + velkor::random_u32() % 80u;
  const float pivot = 2.7f + 0.5f * DrawAmount();
  return SpawnRadialSpark(position, (alpha << 24) | (rgb & 0x00FFFFFFu), w, halfLength, rotation, pivot, lifetime);
}

// `direction` should have unit length, since it is scaled without being normalised. For distance 2
// the sparkle flies from 1.0 to 1.8 while its half size doubles from halfSize / 2.
CBillboard* SpawnSparkleBall(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float distance,
                             float halfSize, uint32_t colour, double lifetime) {
  auto made = std::make_unique<CBillboard>(
      WholeTextureDesc(position + 0.5f * distance * direction, halfSize / 2.0f, halfSize / 2.0f, colour, 0.0f),
      kHitRecipeLayer, lifetime);
  CBillboard* sparkle = RegisterWithTexture(std::move(made), "ball_02");
  if (sparkle == nullptr) return nullptr;
  const D3DXVECTOR3 end = position + 0.9f * distance * direction;
  sparkle->positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
  SetSizeTrack(*sparkle, EaseSqrt, halfSize, halfSize);
  SetEnvelope(*sparkle, 0.1f, 0.7f);
  sparkle->depthTest = false;
  return sparkle;
}

}  // namespace efEffect
