/*
 * Runs steerable markers that emit particles around a position for as long as they exist. Each
 * Update turns the gated step into ticks and spawns that many sparkles, puffs, rings or bubbles
 * from the current position and scale, then returns true, so ending a marker is up to its holder.
 * Setter changes reach new particles only. Four markers are also reachable by id through the arm
 * table; the smoke emitter is made only through LaunchSmokeTest here.
 */
#include "effect/library/seals/markers.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_random.h"
#include "effect/library/arm_list.h"
#include "effect/library/auras/aura_rings.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/spawners/smoke_puffs.h"
#include "effect/library/common/tick_count.h"
#include "effect/library/trap/trap_circle.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kMarkerParticleLayer = 5;
constexpr double kTwinklePeriod = 0.2;
constexpr double kSmokePeriod = 0.06;
constexpr double kBubblePeriod = 0.3;
constexpr int kSteadyBubbles = 60;

}  // namespace

CTwinkle::CTwinkle(const D3DXVECTOR3& positionIn, float scaleIn)
    : CSteeredEmitter(positionIn, scaleIn, 0xFFFFFFFF, "cross_00") {}

bool CTwinkle::Update(double dt) {
  // Zero intensity pauses the emission but still returns true, which keeps the marker alive for a
  // later change.
  if (intensity == 0) return true;
  const uint64_t ticks = TickCount(elapsed, GatedStep(*this, dt), kTwinklePeriod);
  for (uint64_t i = 0; i < ticks; ++i) {
    // Gives 1.1 to 1.76 s.
    const double lifetime = 2.2f * velkor::draw_uniform_real({0.5f, 0.8f});
    const float half = velkor::draw_uniform_real({0.3f, 0.6f}) * scale;
    // rho is the sparkle's own rotation and phi its bearing from the centre; they are drawn
    // separately so that the two are unrelated.
    const float rho = kFullTurn * DrawBelowOne();
    const float phi = kFullTurn * DrawBelowOne();
    const float r = DrawAmount() * scale;
    const D3DXVECTOR3 at = position + D3DXVECTOR3(r * std::cos(phi), 0.0f, r * std::sin(phi));
    // The start colour 0x505050 has alpha 0, so the sparkle is seen only through the alpha track
    // set below.
    CBillboard* sparkle = RegisterWithTexture(
        std::make_unique<CBillboard>(WholeTextureDesc(at, half, half, 0x505050, rho), kMarkerParticleLayer, lifetime),
        "cross_00");
    if (sparkle == nullptr) continue;
    const float rise = velkor::draw_uniform_real({2.0f, 2.5f}) * scale;
    // The track takes an absolute end point, hence x and z are repeated to make the rise vertical.
    sparkle->positionTrack = {MotionLerp3, EaseLinear, {at.x, at.y + rise, at.z}, {}};
    sparkle->rotationTrack = {MotionLerp1, EaseLinear, {rho + velkor::draw_uniform_real({-kFullTurn, kFullTurn})}, {}};
    // The random factor is 180 to 254, scaled by the steered alpha: 180 with an intensity alpha of
    // 128 gives 90. Dividing by 255 then brings it to the track's 0 to 1 range. The rgb of color
    // is not used.
    const uint32_t peak = (180 + velkor::random_u32() % 75) * IntensityAlpha(color, intensity) / 255;
    sparkle->alphaTrack = {MotionLerp1, EaseAbsSinFive, {static_cast<float>(peak) / 255.0f}, {}};
  }
  return true;
}

CSmokeTest::CSmokeTest(const D3DXVECTOR3& positionIn, float scaleIn)
    : CSteeredEmitter(positionIn, scaleIn, 0x80808080, "smoke_00") {}

bool CSmokeTest::Update(double dt) {
  if (intensity == 0) return true;
  // A higher rate shortens the period, 0.03 s at rate 2, and is also passed on to each trio. The
  // division needs a rate above zero.
  const double period = kSmokePeriod / rate;
  const uint64_t ticks = TickCount(elapsed, GatedStep(*this, dt), period);
  const uint32_t puffColor = (color & 0x00FFFFFFu) | (IntensityAlpha(color, intensity) << 24);
  for (uint64_t i = 0; i < ticks; ++i) {
    const D3DXVECTOR3 d = RandomUnitVector();
    // Interpolates between 3 x scale and a fixed 1: at scale 1 the puffs start 1 to 3 units away.
    const float distance = 3.0f * scale + DrawAmount() * (1.0f - 3.0f * scale);
    const D3DXVECTOR3 at = position + d * distance;
    const float size = (1.0f + DrawAmount()) * scale;
    // The horizontal drift points back to the centre with half the puff's offset, so the smoke
    // draws together as it climbs. The upward part, 3 to 5, does not depend on scale.
    const D3DXVECTOR3 drift(-0.5f * distance * d.x, velkor::draw_uniform_real({3.0f, 5.0f}), -0.5f * distance * d.z);
    SpawnSmokePuffTrio(at, puffColor, size, &drift, 0.0, rate);
  }
  return true;
}

CEncount::CEncount(const D3DXVECTOR3& positionIn, float scaleIn)
    : CSteeredEmitter(positionIn, scaleIn, 0, nullptr) {}

void CEncount::SetColor(uint32_t) {}

bool CEncount::Update(double dt) {
  struct ring_t {
    double period;
    float height;  // and radius, in scales; the lowest ring's radius is the whole scale
  };
  // A height of 0 marks the lowest ring, which takes the whole scale as radius. At scale 10 the
  // second ring lies 8 up with radius 8. The bottom ring is renewed four times as often as the
  // last one.
  constexpr ring_t kRings[] = {{0.05, 0.0f}, {0.1, 0.8f}, {0.15, 0.65f}, {0.2, 0.55f}};
  // Gated once per update and shared, so all four periods are measured over the same step.
  const double step = GatedStep(*this, dt);
  for (const ring_t& ring : kRings) {
    const uint64_t ticks = TickCount(elapsed, step, ring.period);
    const float radius = (ring.height == 0.0f ? 1.0f : ring.height) * scale;
    const D3DXVECTOR3 centre = position + D3DXVECTOR3(0.0f, ring.height * scale, 0.0f);
    for (uint64_t i = 0; i < ticks; ++i) SpawnAuraSmokeRing(centre, radius, 0.35f * scale);
  }
  return true;
}

CMagicBarrier::CMagicBarrier(const D3DXVECTOR3& positionIn, float scaleIn)
    : CSteeredEmitter(positionIn, scaleIn, 0xC8C85032, nullptr) {}

bool CMagicBarrier::Update(double dt) {
  if (intensity == 0) return true;
  const uint64_t ticks = TickCount(elapsed, GatedStep(*this, dt), kBubblePeriod);
  for (uint64_t i = 0; i < ticks; ++i) SpawnBarrierBubble(*this, 0.0);
  return true;
}

// Reads the barrier's position, scale and colour at this moment, and the bubble does not follow
// later changes. The colour goes in unscaled by intensity, which Update uses only as an on/off
// switch.
void SpawnBarrierBubble(const CMagicBarrier& barrier, double startAge) {
  const float s = barrier.scale;
  CBillboard* bubble = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(barrier.position + D3DXVECTOR3(0.0f, s, 0.0f), s, s,
                                                    barrier.color, 0.0f),
                                   kMarkerParticleLayer, 1.6),
      "mag_deff");
  if (bubble == nullptr) return;
  SetSizeTrack(*bubble, EaseSqrt, 1.7f * s, 1.7f * s);
  SetEnvelope(*bubble, 0.2f, 0.7f);
  // Moves the bubble along its growth and fade, so one made with age 0.9 appears already part
  // grown.
  bubble->elapsed = startAge;
}

CTwinkle* LaunchTwinkle(const D3DXVECTOR3& position, float scale) { return new CTwinkle(position, scale); }

CSmokeTest* LaunchSmokeTest(const D3DXVECTOR3& position, float scale) { return new CSmokeTest(position, scale); }

namespace {

CEffect* TwinkleArm(const SEffectRequest& request) { return LaunchTwinkle(request.position, request.scale); }

CEffect* CircleTrapArm(const SEffectRequest& request) { return new CCircleTrap(request.position, request.scale); }

// Bubbles of every age the barrier would have made in 18 s: the young ones are its steady state.
CEffect* MagicBarrierArm(const SEffectRequest& request) {
  // A bubble lives 1.6 s, so the six with ages 0 to 1.5 s are within their life; from 1.8 s on
  // they start past it. The barrier therefore looks full from the first frame.
  auto* barrier = new CMagicBarrier(request.position, request.scale);
  for (int i = 0; i < kSteadyBubbles; ++i) SpawnBarrierBubble(*barrier, kBubblePeriod * i);
  return barrier;
}

CEffect* EncountArm(const SEffectRequest& request) { return new CEncount(request.position, request.scale); }

constexpr library_arm_t kMarkerArms[] = {
    {709, TwinkleArm},
    {710, CircleTrapArm},
    {711, MagicBarrierArm},
    {712, EncountArm},
};

}  // namespace

bool RegisterMarkerArms(CEffectArmTable& arms) { return RegisterArmList(arms, kMarkerArms); }

}  // namespace efEffect
