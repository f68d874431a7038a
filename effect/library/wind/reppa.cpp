/*
 * Builds wind strikes from many independent particles timed by one delay. The blade takes that
 * delay as its flight time, while everything at the target is spawned at once but held back by the
 * same delay, so the burst opens as the blade lands. CReppa is a second kind of burst: a
 * controller that waits out its delay, spawns its particles in a single update and ends.
 */
#include "effect/library/wind/reppa.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/library/hits/hit_impact.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kBurstControllerLayer = 16;
constexpr int kWindLayer = 5;
constexpr float kWindPi = 3.1415927f;
constexpr uint32_t kReppaGlow = 0xC86464C8;

// One palette for a strike, with a colour for each role, so that choosing pale or pink is a matter
// of picking one reference.
struct strike_colours_t {
  uint32_t flash;
  uint32_t halo;
  uint32_t sparks;
  uint32_t rings;
  uint32_t blade;
};

constexpr strike_colours_t kPinkStrike = {0x8CC86496, 0xC8C86496, 0xF0643296, 0x64C86496, 0xC8C86496};
constexpr strike_colours_t kPaleStrike = {0x8C5A5AE6, 0xC85A5AE6, 0xF03232C8, 0x645A5AE6, 0xC86464C8};
constexpr uint32_t kImpactBlade = 0xC8969632;

// A null billboard is dropped here, so the ring loops that call this need no check of their own.
void SpawnDelayedBillboard(const char* texture, const D3DXVECTOR3& at, double lifetime, float half, uint32_t colour,
                           double delay) {
  if (CBillboard* made = SpawnBillboard(texture, at, lifetime, half, colour, kWindLayer)) DelayParticle(*made, delay);
}

void SpawnReppaGlow(const D3DXVECTOR3& center, float s) {
  const float e = DrawBelowOne() * kFullTurn;
  const float b = DrawBelowOne() * kFullTurn;
  // e is the elevation, b the turn about the vertical.
  const D3DXVECTOR3 d = DirectionFromAngles(b, e);
  // The square root pushes draws between 0 and 1 outwards: a draw of 0.25 becomes 0.5 of the full
  // 0.8 * s, so the glows do not crowd the centre.
  const float r = std::sqrt(DrawAmount()) * 0.8f * s;
  const float g = DrawAmount() * 1.05f + 0.15f;
  // The glow travels outwards along d from 0.5 r to 0.9 r, so with r = 0.8 it starts 0.4 from the
  // centre and stops at 0.72.
  const D3DXVECTOR3 from = center + 0.5f * r * d;
  auto made = std::make_unique<CBillboard>(WholeTextureDesc(from, 0.5f * g, 0.5f * g, kReppaGlow, 0.0f), kWindLayer,
                                           0.4);
  CBillboard* glow = RegisterWithTexture(std::move(made), "ball_02");
  const double start = RandomReal53(-0.2, 0.0);  // drawn whether or not the glow was taken
  if (glow == nullptr) return;
  const D3DXVECTOR3 to = center + 0.9f * r * d;
  glow->positionTrack = {MotionLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
  SetSizeTrack(*glow, EaseSqrt, g, g);
  SetEnvelope(*glow, 0.1f, 0.7f);
  // A start at or below zero holds the glow back by up to 0.2 s, which spreads the glows of one
  // burst out in time.
  glow->elapsed = start;
  glow->depthTest = false;
}

}  // namespace

// The delay is negated into a start time: a delay of 0.3 starts the clock at -0.3. The base is
// told to register the effect, so callers use a bare new and keep no pointer.
CReppa::CReppa(const D3DXVECTOR3& centerIn, float sizeIn, double delay)
    : CEffect(kBurstControllerLayer, kEffectBaseGroup, kEffectBaseGroup, -delay, kRegisterInsert),
      center(centerIn),
      size(sizeIn) {}

// Returning false after the first run is what keeps this a single burst; returning true would
// spawn the whole set again on the next update.
bool CReppa::Update(double) {
  const float s = size;
  for (int i = 0; i < 3; ++i) SpawnDelayedBillboard("circle_11", center, 0.4, 2.2f * s, 0x50644BC8, 0.05 * i);
  for (int i = 0; i < 2; ++i) SpawnDelayedBillboard("circle_04", center, 0.4, 2.6f * s, 0x50FFFFFF, 0.08 * i);
  for (const char* name : {"ef933", "ef044", "ef703", "sb020"}) PlayEffectSound(name, 100);
  SpawnGlowBurst(center, 0xC8C86432, s, 0.0);
  for (int i = 0; i < 3; ++i) SpawnDelayedBillboard("circle_30", center, 0.3, 1.6f * s, 0x64C86496, 0.05 * i);
  SpawnHitSparks(center, 0x646464C8, 1.4f * s, 24, 1.0f, 1.2, 0.0);
  for (int i = 0; i < 32; ++i) SpawnReppaGlow(center, s);
  return false;
}

CPrimitive* SpawnWindBlade(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float size, uint32_t colour,
                           double flightTime, double delay) {
  // A blade with no time to fly sits where it would arrive; no track divides by its life.
  const bool flies = flightTime > 0.0;
  const SBillboardDesc desc = WholeTextureDesc(flies ? from : to, size, size, colour, kWindPi);
  CPrimitive* blade = RegisterWithTexture(
      std::make_unique<CPrimitive>(desc, kWindLayer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), flightTime), "wind_00");
  if (blade == nullptr) return nullptr;
  if (flies) {
    // The blade starts at a rotation of pi and ends at -5 pi, a sweep of 6 pi, which makes its
    // three turns.
    blade->rotationTrack = {MotionLerp1, EaseLinear, {-5.0f * kWindPi}, {}};
    blade->positionTrack = {MotionLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
    blade->pivotTrack = {MotionPivotArc2, EaseLinear, {0.5f, 0.5f}, {}};
    SetEnvelope(*blade, 0.1f, 0.9f);
  }
  blade->depthTest = false;
  DelayParticle(*blade, delay);
  return blade;
}

// The point from matters to the blade alone; the rest of the strike happens at to. With impact
// set, pale changes nothing, because the hit impact replaces the palette's glows and kImpactBlade
// replaces its blade colour.
void PlayReppaStrike(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float s, bool pale, bool impact, double delay) {
  const strike_colours_t& c = pale ? kPaleStrike : kPinkStrike;
  uint32_t blade = c.blade;
  if (impact) {
    SpawnHitImpact(to, true, s, kNoHitAngle, kNoHitAngle, 3.0f, 2.0f * s, true, 4, delay);
    blade = kImpactBlade;
  } else {
    const float rotation = DrawAmount() * kFullTurn;
    SpawnGlowFlash(to, c.flash, s, rotation, c.halo, 1.0f, true, delay);
    SpawnGlowSparkBurst(to, 0x8C6464C8, 0.15f, 1.1f * s, 8, 0.6, delay);
    SpawnHitSparks(to, c.sparks, 1.2f * s, 12, 0.5f, 0.8, delay);
    SpawnShineFlash(to, 0xC86432, 1.5f * s, 0xC83232, 0.2, delay);
    SpawnShineFlash(to, 0xC86432, 2.0f * s, 0xC83232, 0.2, delay);
    // Each ring's own step is added to the shared delay: with a delay of 0.4 the pair opens at 0.4
    // and 0.45.
    for (int i = 0; i < 2; ++i) SpawnDelayedBillboard("circle_11", to, 0.3, 1.5f * s, c.rings, 0.05 * i + delay);
    for (int i = 0; i < 2; ++i) SpawnDelayedBillboard("circle_30", to, 0.3, 2.8f * s, c.rings, 0.05 * i + delay);
    for (const char* name : {"ef061", "ef044", "sb020"}) PlayEffectSound(name, 100, delay);
  }
  // The delay is passed as the flight time and the blade's own delay is 0, so it leaves now and
  // arrives as the burst opens. Its sound likewise plays at once, unlike those of the burst.
  SpawnWindBlade(from, to, 3.0f, blade, delay, 0.0);
  PlayEffectSound("ef907", 100);
}

// The default applies to a size of exactly 0; other values, negative ones included, pass through
// unchanged.
void PlayReppaImpact(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float size, bool impact, double delay) {
  PlayReppaStrike(from, to, size == 0.0f ? 5.0f : size, true, impact, delay);
}

}  // namespace efEffect
