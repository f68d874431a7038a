/*
 * Spawns light columns as sets of short-lived particles with staggered delays, so one call plays
 * out the whole build-up without an update function. SpawnRingStack lays the rings and
 * SpawnRisingStreak makes one streak; SpawnRingColumn and SpawnRingColumnCluster combine them and
 * add the sounds. No handle is kept, so a column cannot be moved or stopped from here once it is
 * spawned.
 */
#include "effect/library/trap/ring_columns.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/flat_quad.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kColumnLayer = 5;
constexpr float kColumnHeight = 9.0f;  // whatever the scale

void PlayColumnSounds() {
  PlayEffectSound("ef805", 100);
  PlayEffectSound("ef071", 100);
  PlayEffectSound("ef108", 100);
}

// Ten steps 0.05 s apart, the last at 0.45 s, with perStep streaks in each: 2 gives twenty
// streaks, 3 gives thirty.
void SpawnStreakRing(const D3DXVECTOR3& position, float scale, int perStep) {
  for (int i = 0; i < 10; ++i) {
    for (int k = 0; k < perStep; ++k) SpawnRisingStreak(position, scale, kColumnHeight, scale / 6.0f, 0.05 * i);
  }
}

}  // namespace

void SpawnRingStack(const D3DXVECTOR3& position, const char* texture, float halfSize, float height) {
  // Each ring starts 0.06 radians further round than the one below, which twists the stack. The
  // last ring starts 0.54 s late and, living 1.4 s, ends at about 1.94 s.
  for (int i = 0; i < 10; ++i) {
    const float turn = 0.06f * static_cast<float>(i);
    const D3DXVECTOR3 at(position.x, position.y + height * static_cast<float>(i) / 10.0f, position.z);
    CPrimitive* ring = SpawnFlatQuad(at, halfSize, 0x502828C8, turn, kColumnLayer, 1.4, texture);
    if (ring == nullptr) continue;
    ring->rotationTrack = {MotionLerp1, EaseLinear, {turn + 0.4f}, {}};
    SetEnvelope(*ring, 0.1f, 0.7f);
    DelayParticle(*ring, 0.06 * i);
  }
}

void SpawnRisingStreak(const D3DXVECTOR3& position, float radius, float rise, float halfWidth, double delay) {
  const double lifetime = 0.8 + 0.4 * RandomUnit();
  const float a = kFullTurn * DrawBelowOne();
  const float spread = 1.0f + 0.2f * DrawAmount();
  // The square root spreads the streaks evenly over the disc instead of crowding the centre: a
  // draw of 0.25 gives half the radius, and that inner half holds a quarter of the area. The
  // spread factor comes afterwards and can push a streak a little beyond the radius.
  const float distance = std::sqrt(DrawBelowOne()) * spread * radius;
  const D3DXVECTOR3 start = position + D3DXVECTOR3(distance * std::cos(a), rise / 5.0f, distance * std::sin(a));
  CBillboard* streak = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(start, 0.0f, 0.0f, 0x646464C8, 0.0f), kColumnLayer, lifetime),
      "ball_02");
  if (streak == nullptr) return;
  // The streak is created with zero size, so this track makes it grow from nothing to four times
  // as tall as wide.
  SetSizeTrack(*streak, EaseLinear, halfWidth, 4.0f * halfWidth);
  const float climb = (0.8f + 0.8f * DrawAmount()) * rise;
  streak->positionTrack = {MotionLerp3, EaseLinear, {start.x, start.y + climb, start.z}, {}};
  SetEnvelope(*streak, 0.1f, 0.8f);
  DelayParticle(*streak, delay);
}

void SpawnRingColumn(const D3DXVECTOR3& position, float scale) {
  SpawnRingStack(position, "s_ring0", scale, kColumnHeight);
  SpawnStreakRing(position, scale, 2);
  PlayColumnSounds();
}

void SpawnRingColumnCluster(const D3DXVECTOR3& position, float scale) {
  for (int i = 0; i < 5; ++i) {
    // Steps of 0.4 pi, 72 degrees, place five columns evenly. Centred at 0.6 of the scale with a
    // half size of 0.4, they just reach the edge of the broad column.
    const float a = 0.4f * 3.1415927f * static_cast<float>(i);
    const D3DXVECTOR3 at = position + D3DXVECTOR3(0.6f * scale * std::sin(a), 0.0f, 0.6f * scale * std::cos(a));
    SpawnRingStack(at, "s_ring0", 0.4f * scale, kColumnHeight);
  }
  SpawnRingStack(position, "circle_04", scale, kColumnHeight);
  SpawnStreakRing(position, scale, 3);
  PlayColumnSounds();
  PlayEffectSound("ef107", 100);
}

}  // namespace efEffect
