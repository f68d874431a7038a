/*
 * Builds the two fire particles as fire-and-forget pieces: each function draws its random shape
 * once, registers the particle and attaches motion tracks that carry it through its life. Sizes
 * and distances scale with `size`, so one call suits small fires and large meteors alike.
 */
#include "effect/library/bombs/lime_bomb_sparks.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"

namespace efEffect {

CBillboard* SpawnRisingSpark(const D3DXVECTOR3& position, uint32_t colour, double lifetime, float size,
                             double startElapsed) {
  const float w = (DrawAmount() * 0.2f + 0.4f) * size;
  const float rotation = DrawAmount() * kFullTurn;
  CBillboard* spark = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, w, w, colour, rotation), kFlashLayer, lifetime),
      "ball_02");
  if (spark == nullptr) return nullptr;
  const float a = DrawBelowOne() * kFullTurn;
  const float r = 5.0f * DrawAmount();
  const D3DXVECTOR3 v = D3DXVECTOR3(std::cos(a), 0.0f, std::sin(a)) * (r * size);
  // k lies between -1.3 and -1.6, so the horizontal acceleration opposes the outward drift while
  // the climb keeps accelerating.
  const float k = -1.3f - 0.3f * DrawAmount();
  const auto l = static_cast<float>(lifetime);
  const float climb = (5.0f + 3.0f * DrawAmount()) * size / (l * l);
  // Speeds are divided by the lifetime and accelerations by its square, which gives the same path
  // for any lifetime, only flown faster or slower. The lifetime must not be zero.
  spark->positionTrack = {
      MotionBallistic3, EaseLinear, {v.x / l, size / l, v.z / l}, {k * v.x / (l * l), climb, k * v.z / (l * l)}};
  SetSizeTrack(*spark, EaseLinear, 2.4f * w, 2.4f * w);
  SetEnvelope(*spark, 0.2f, 0.6f);
  spark->depthTest = false;
  spark->elapsed = startElapsed;
  return spark;
}

void SpawnFireStreak(const D3DXVECTOR3& position, double baseLifetime, float size) {
  const double life = (RandomUnit() * 0.2 + 0.4) * baseLifetime;
  const float w = (DrawAmount() * 0.04f + 0.02f) * size;
  const float h = (DrawAmount() * 0.8f + 0.8f) * size;
  const float d = (DrawAmount() * 0.2f + 0.7f) * size;
  const float a = DrawBelowOne() * kFullTurn;
  const D3DXVECTOR3 out(std::cos(a), 0.0f, std::sin(a));
  const D3DXVECTOR3 start = position + out * d;
  const float alpha = DrawAmount() * 0.4f + 0.6f;
  // Rounds to the nearest byte, so 0.6 becomes 153; full alpha is handled apart.
  const uint32_t alphaByte = alpha >= 1.0f ? 255u : static_cast<uint32_t>(alpha * 255.0f + 0.5f);
  const SBillboardDesc desc = WholeTextureDesc(start, w, h, (alphaByte << 24) | 0xFF5032u, 0.0f);
  CPrimitive* flame = RegisterWithTexture(
      std::make_unique<CPrimitive>(desc, kFlashLayer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), life), "effect06");
  if (flame == nullptr) return;
  // The streak ends a quarter further out than it began and 2 to 3 times size higher.
  const D3DXVECTOR3 target =
      position + out * (1.25f * d) + D3DXVECTOR3(0.0f, (DrawAmount() * 2.0f + 4.0f) * size / 2.0f, 0.0f);
  flame->positionTrack = {MotionLerp3, EaseLinear, {target.x, target.y, target.z}, {}};
  SetEnvelope(*flame, 0.2f, 0.8f);
  const D3DXVECTOR3 flight = target - start;
  // The flight always has that upward part, so for a positive size the vector being normalised is
  // never zero. The quad is then stretched along it and turns about it to face the camera.
  D3DXVec3Normalize(&flame->axis, &flight);
  flame->alignToAxis = true;
  flame->faceCameraAroundAxis = true;
}

}  // namespace efEffect
