/*
 * Composes ground impacts and a ball of explosions from smaller pieces. SpawnStoneBurst always
 * starts with a flare and a ring, then takes either the stone branch or the spark branch, and
 * hands depthTest on to every piece. SpawnExplosionBall layers many explosion flashes over a few
 * explosions and plays the sounds itself. The small spawners here give up quietly when their
 * billboard or ring is refused.
 */
#include "effect/library/crush/stone_impact.h"

#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/random_direction.h"
#include "effect/library/crush/stone_bursts.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kImpactLayer = 5;

void SpawnImpactFlare(const D3DXVECTOR3& position, double lifetime, float size, float height, bool depthTest) {
  SBillboardDesc desc = WholeTextureDesc(position, 2.0f * size, 0.0f, 0x64C86432, 0.0f);
  desc.pivotY = 1.0f;
  CBillboard* flare = RegisterWithTexture(std::make_unique<CBillboard>(desc, kImpactLayer, lifetime), "ball_05");
  if (flare == nullptr) return;
  // The description above gives the flare a width of 2 x size but no height, so it depends on this
  // track to grow up to `height`.
  SetSizeTrack(*flare, EaseRoot4, 0.0f, height);
  SetEnvelope(*flare, 0.0f, 0.7f);
  flare->depthTest = depthTest;
}

void SpawnImpactRing(const char* texture, const D3DXVECTOR3& position, double lifetime, float halfSize, uint32_t colour,
               bool depthTest) {
  if (CPrimitive* ring = SpawnPrimitiveQuickGrow(texture, position, lifetime, halfSize, colour, kImpactLayer)) {
    ring->depthTest = depthTest;
  }
}

void SpawnImpactSpark(const D3DXVECTOR3& position, float size, float height, bool depthTest) {
  const float half = size * (0.1f + 0.4f * DrawAmount());
  // The range is 140 to 254, so the value fits the alpha byte without a cap.
  const uint32_t alpha = 140u + velkor::random_u32() % 115u;
  const double lifetime = 0.8 + 0.4 * RandomUnit();
  auto made = std::make_unique<CBillboard>(WholeTextureDesc(position, half, half, (alpha << 24) | 0xC86432u, 0.0f),
                                           kImpactLayer, lifetime);
  CBillboard* spark = RegisterWithTexture(std::move(made), "ball_02");
  if (spark == nullptr) return;
  const D3DXVECTOR3 d = DrawPitchFirstDirection();
  const float k = 5.0f - 4.0f * DrawAmount();
  const float m = (1.0f + DrawAmount()) * height / 18.0f;
  const float j = (20.0f + 20.0f * DrawAmount()) * height / 18.0f;
  // The speeds grow with height while the pull of -30 stays fixed: at height 18, j lies between 20
  // and 40, and at height 36 between 40 and 80. Taller impacts therefore throw their sparks higher
  // and keep them up longer.
  spark->positionTrack = {MotionBallistic3, EaseLinear, {k * d.x * m, j + k * d.y, k * d.z * m}, {0.0f, -30.0f, 0.0f}};
  SetEnvelope(*spark, 0.0f, 0.7f);
  spark->depthTest = depthTest;
}

}  // namespace

bool SpawnStoneBurst(const D3DXVECTOR3& position, bool stones, double lifetime, float size, float height,
                     bool depthTest) {
  SpawnImpactFlare(position, lifetime, size, height, depthTest);
  // `lifetime` governs just the flare and this ring, which lasts twice as long. The sprays and
  // sparks draw their own lifetimes, and the explosion and the second ring have fixed ones.
  SpawnImpactRing("circle_02", position, 2.0 * lifetime, 1.7f * size, 0xFFC89664, depthTest);
  if (stones) {
    // Two sprays of 8 make 16 stones, each sized around a tenth of `size`.
    for (int i = 0; i < 2; ++i) {
      SpawnParticleSpray("stone_01", position, size, 2.5f * height, 0.1f * size, 0xFFC86432, 2, 8, depthTest, 0.0);
    }
    new CExplode(position, 3.0f * size, false, 0x00C85032, 0xFFFFFFFF, depthTest, 1.0, 0.6f * size, 1.3f * size);
    return true;
  }
  for (int i = 0; i < 8; ++i) SpawnImpactSpark(position, size, height, depthTest);
  SpawnImpactRing("circle_10", position, 0.7, 2.2f * size, 0x64C89664, depthTest);
  return true;
}

void SpawnExplosionBall(const D3DXVECTOR3& position, float scale) {
  for (int i = 0; i < 20; ++i) {
    const D3DXVECTOR3 d = DrawPitchFirstDirection();
    const float half = (0.2f + 0.2f * DrawAmount()) * scale;
    // Distance and delay grow together, which makes the ball seem to spread: flash 0 appears at
    // the centre at once, flash 19 at 0.76 x scale after 0.114 s. Every call places two
    // billboards, one per layer.
    SpawnExplosionFlash(position + d * (0.04f * scale * static_cast<float>(i)), false, 0.7, half, -0.006 * i);
  }
  for (int i = 0; i < 3; ++i) new CExplode(position, scale, true, 0x8CC85032, 1, false, 0.7, 0.3f * scale, 0.0f);
  for (const char* sound : {"ef073", "ef060", "ef061"}) PlayEffectSound(sound, 100);
}

}  // namespace efEffect
