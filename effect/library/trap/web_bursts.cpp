/*
 * Spawns two fire-and-forget trap effects out of short-lived billboards and flat quads, each with
 * its motion set up once at the moment it is made. Both public functions stagger copies of one
 * particle by delaying each a further 0.1 s. A particle that comes back null is skipped and the
 * rest still go on.
 */
#include "effect/library/trap/web_bursts.h"

#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/common/flat_quad.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/common/request_count.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kWebLayer = 5;
constexpr uint32_t kWebColor = 0xC86464C8;
constexpr int kFountainSparks = 20;

void SpawnFountainSpark(const D3DXVECTOR3& position, float k) {
  const float half = 0.1f + 0.4f * DrawAmount();
  // The remainder lies between 0 and 114, so alpha runs from 140 to 254 and fits the top byte when
  // shifted by 24.
  const uint32_t alpha = 140 + velkor::random_u32() % 115;
  const double lifetime = 0.6 + 0.3 * RandomUnit();
  CBillboard* spark = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, half, half, (alpha << 24) | 0x6464C8, 0.0f),
                                   kWebLayer, lifetime),
      "ball_03");
  if (spark == nullptr) return;
  const float yaw = kFullTurn * DrawBelowOne();
  const float pitch = kFullTurn * DrawBelowOne();
  const D3DXVECTOR3 v = DirectionFromAngles(yaw, pitch);
  const float m = 5.0f - 4.0f * DrawAmount();
  const float q = (1.0f + DrawAmount()) * k;
  // Only the launch term scales with k; the random direction's own rise, m * v.y, is added
  // unscaled. With k = 1 and a draw of 0.5 the launch is 22.5.
  const float up = (15.0f * DrawAmount() + 15.0f) * k + m * v.y;
  spark->positionTrack = {MotionBallistic3, EaseLinear, {m * v.x * q, up, m * v.z * q}, {0.0f, -30.0f, 0.0f}};
  SetEnvelope(*spark, 0.0f, 0.7f);
}

}  // namespace

void SpawnSpiderwebBurst(const D3DXVECTOR3& position, float scale) {
  for (const auto& [texture, half] : {std::pair{"s_spiderweb", 0.8f * scale}, std::pair{"circle_17", 1.2f * scale}}) {
    if (CPrimitive* flash = SpawnFlatQuad(position, half, kWebColor, 0.0f, kWebLayer, 1.2, texture)) {
      SetEnvelope(*flash, 0.4f, 0.6f);
    }
  }
  // Each web grows from nothing. The last is delayed 0.5 s and lives 0.6 s, so it is gone at 1.1
  // s, just inside the 1.2 s of the flash behind it.
  for (int i = 0; i < 6; ++i) {
    CPrimitive* web = SpawnFlatQuad(position, 0.0f, 0x646464C8, kFullTurn * DrawBelowOne(), kWebLayer, 0.6, "s_spiderweb");
    if (web == nullptr) continue;
    SetSizeTrack(*web, EaseSqrt, 1.5f * scale, 1.5f * scale);
    SetEnvelope(*web, 0.0f, 0.6f);
    DelayParticle(*web, 0.1 * i);
  }
  for (const char* sound : {"ef107", "ef075b", "ef098", "ef103"}) PlayEffectSound(sound, 100);
}

void SpawnSwirlSparkFountain(const D3DXVECTOR3& position, float scale, double duration) {
  // A duration of 1.0 gives ten swirls, the last delayed 0.9 s. The sparks and the sound below do
  // not depend on this count, so they come even when it is 0.
  const int swirls = CountFromRequest(duration / 0.1);
  for (int i = 0; i < swirls; ++i) {
    CPrimitive* swirl = SpawnWindParticle(position, 0xA06464C8, 0.8, 0.1f * scale, 1.2f * scale, kWebLayer);
    if (swirl != nullptr) DelayParticle(*swirl, 0.1 * i);
  }
  // A scale of 8 is the neutral one, giving k = 1; k affects how fast the sparks fly, not how
  // large they are or how long they live.
  const float k = scale / 8.0f;
  for (int i = 0; i < kFountainSparks; ++i) SpawnFountainSpark(position, k);
  PlayEffectSound("ef600", 100);
}

}  // namespace efEffect
