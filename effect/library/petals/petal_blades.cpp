/*
 * Composes blade and leaf effects from shared flashes, sparks, petals and sounds. Each function
 * works out its points and delays once and starts all its pieces immediately, leaving the delays
 * to spread them over time. Pieces of one strike therefore have to be given the same base delay,
 * or they drift apart.
 */
#include "effect/library/petals/petal_blades.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/character_skills/knife_skill.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/petals/sakura.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/library/flashes/strike_flash.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kBladeLayer = 5;
constexpr float kBladePi = 3.1415927f;

// If no billboard comes back, the delay is skipped and the rest of the strike still plays.
void SpawnDelayedFlash(const char* texture, const D3DXVECTOR3& at, double lifetime, float half, uint32_t colour,
                       double delay) {
  if (CBillboard* flash = SpawnBillboard(texture, at, lifetime, half, colour, kBladeLayer)) {
    DelayParticle(*flash, delay);
  }
}

// Strike i lands at a random angle, 11.2 out and 5.6 up, so strikes may fall close together. Its
// pieces share t = 0.03 * i, which reaches 0.69 s for i = 23.
void PlayRingStrike(const D3DXVECTOR3& position, int i) {
  constexpr uint32_t kBright[4] = {0xF0C86496, 0xF0643296, 0xF0C83232, 0xF0FFFFFF};
  constexpr uint32_t kSoft[4] = {0x96C86496, 0x96643296, 0x96C83232, 0x96FFFFFF};
  const double t = 0.03 * i;
  // Picks the same row in both tables: they hold the same four colours, with alpha F0 for the
  // flashes and petals and 96 for the softer sparks and slash.
  const int k = i % 4;
  const float theta = DrawAmount() * kFullTurn;
  const D3DXVECTOR3 s = position + D3DXVECTOR3(11.2f * std::cos(theta), 5.6f, 11.2f * std::sin(theta));
  SpawnDelayedFlash("hit1", s, 0.2, 16.0f, kBright[k], t);
  SpawnDelayedFlash("hit1", s, 0.2, 16.0f, kBright[k], t + 0.05);
  SpawnHitSparkBurst(s, 0xC8C86432, 0.1f, 8.0f, 1.0, t);
  SpawnHitSparksAround(s, kSoft[k], 6.4f, 16, 0.7f, 0.8, t);
  auto* slash = new CKnifeSkill(s, 60.0f, kSoft[k], DrawAmount() * kFullTurn, 0.7f);
  // The slash gets no delay argument, so its clock is set back instead: strike 10 begins at -0.3,
  // in step with the 0.3 s delay of its sparks.
  slash->elapsed = -t;
  new CSakura("sakura", s + D3DXVECTOR3(0.0f, 1.6f, 0.0f), 0.4f, kBright[k], 16.0f, 20, s.y - 8.0f, kBladeLayer,
              false, 2.0, t);
  PlayEffectSound("ef908", 100, t);
}

}  // namespace

void PlayPetalBladeRing(const D3DXVECTOR3& position) {
  for (int i = 0; i < 24; ++i) PlayRingStrike(position, i);
}

// Spread, leaf size and fall all scale with size: size 5 gives leaves of 0.4, a spread of 12 and a
// ground 5 below the point. The four showers of 30 make 120 leaves.
void SpawnMapleBurst(const D3DXVECTOR3& point, float size, double delay) {
  const struct {
    uint32_t colour;
    int layer;
  } leaves[] = {{0xC8FFFFFF, 3}, {0xC8FFFFFF, 5}, {0xFFC83232, 3}, {0xFFC83232, 5}};
  for (const auto& leaf : leaves) {
    new CSakura("maple", point, 0.08f * size, leaf.colour, 2.4f * size, 30, point.y - size, leaf.layer, false, 1.5,
                delay);
  }
}

void PlayMapleStrike(const D3DXVECTOR3& point, float size) {
  SpawnStrikeFlash(point, 0.7f * size);
  SpawnCircleFlash(point, 0xF0C85032, 0.7f * size, 1, 1.0f, 0.0);
  SpawnMapleBurst(point, size, 0.0);
}

void PlayBallScatter(const D3DXVECTOR3& position, float radius, float size) {
  for (int i = 0; i < 10; ++i) {
    const float theta = DrawBelowOne() * kFullTurn;
    const D3DXVECTOR3 at = position + D3DXVECTOR3(radius * std::cos(theta), 0.0f, radius * std::sin(theta));
    SpawnBallBillboard(at, size, 0x500000FF, 0xFFFFFF, kBladeLayer, 1.0);
  }
}

void PlaySlashStreak(const D3DXVECTOR3& point, float size, float angle, float mirror, float length, double delay) {
  SpawnDelayedFlash("circle_11", point, 0.4, 2.6f * size, 0x50644BC8, delay);
  // Brings a negative angle up by a full turn before mirroring. For -90 this gives 270; a negative
  // mirror then turns it into 90, so the streak runs along +x. Angle 0 points along +y.
  float a = angle;
  if (a < 0.0f) a += 360.0f;
  if (mirror < 0.0f) a = 360.0f - a;
  const float alpha = a * kBladePi / 180.0f;
  const D3DXVECTOR3 along(std::sin(alpha), std::cos(alpha), 0.0f);
  // Half the streak's path: size 8 and length 6 give 70 on either side of the point.
  const D3DXVECTOR3 reach = 5.0f * (size + length) * along;
  const SBillboardDesc desc =
      WholeTextureDesc(point - reach, 0.03f * size, 0.03f * size * length, 0xC86464C8, alpha + kBladePi);
  CPrimitive* streak =
      RegisterWithTexture(std::make_unique<CPrimitive>(desc, kBladeLayer, true, along, 0.2), "ball_03");
  if (streak != nullptr) {
    const D3DXVECTOR3 end = point + reach;
    streak->positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
    // The streak grows as it flies; for size 8 and length 6 it goes from 0.24 by 1.44 to 1.2 by
    // 96.
    SetSizeTrack(*streak, EaseLinear, 0.15f * size, 2.0f * size * length);
    streak->faceCameraAroundAxis = true;
    streak->depthTest = false;
    DelayParticle(*streak, delay);
  }
  // The streak crosses its path at an even rate in 0.2 s, so it passes the point after 0.1 s. The
  // hit flashes, sparks and sounds wait for that moment; change the lifetime and this offset
  // together.
  const double late = delay + 0.1;
  const float s = 0.7f * size;
  SpawnDelayedFlash("hit1", point, 0.2, 2.0f * s, 0xC86464C8, late);
  SpawnDelayedFlash("hit1", point, 0.2, 2.0f * s, 0xC86464C8, late + 0.05);
  SpawnHitSparkBurst(point, 0xC83264C8, 0.1f, s, 1.0, late);
  SpawnHitSparksAround(point, 0x643250C8, 1.2f * s, 16, 0.7f, 0.8, late);
  PlayEffectSound("ef908", 100, late);
  PlayEffectSound("ef703", 100, late);
}

}  // namespace efEffect
