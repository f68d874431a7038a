/*
 * Maps effect ids to the thunder effects, turning a request's position, scale and parameters into
 * constructor or launcher arguments. RegisterThunderArms hands the table at the end to the arm
 * registry, and the functions above it are its entries. Some return the effect they made, while
 * others return null because there is no single effect to hand back or it is left to run alone.
 */
#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/arm_list.h"
#include "effect/library/elements/element_colors.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/library/thunder/thunder.h"

namespace efEffect {
namespace {

// The three strengths share one sound list and play its first soundCount names, so the count must
// not pass 4. A heavier rain adds sounds to those of the lighter one.
CEffect* ThunderRain(const SEffectRequest& request, float boltScale, float flashScale, int soundCount) {
  const char* const sounds[] = {"ef153", "ef931", "ef930", "ef803"};
  for (int i = 0; i < soundCount; ++i) PlayArmSound(request.id, sounds[i]);
  new CThunder(request.position, boltScale, flashScale, 40.0f);
  return nullptr;
}

CEffect* LightThunderRainArm(const SEffectRequest& request) { return ThunderRain(request, 0.65f, 0.65f, 2); }
CEffect* ThunderRainArm(const SEffectRequest& request) { return ThunderRain(request, 0.9f, 0.95f, 3); }
CEffect* HeavyThunderRainArm(const SEffectRequest& request) { return ThunderRain(request, 1.25f, 1.35f, 4); }

CEffect* FixedThunderBallArm(const SEffectRequest& request) {
  SpawnThunderBall(request.position, 3.0f);
  return nullptr;
}

CEffect* ThunderBallArm(const SEffectRequest& request) {
  SpawnThunderBall(request.position, request.scale);
  return nullptr;
}

template <bool Cool>
CEffect* LoweredVoltArm(const SEffectRequest& request) {
  // The request's height is ignored: the strike lands at y 0.3 and one unit back along z, whatever
  // y was asked for.
  const D3DXVECTOR3 at(request.position.x, 0.3f, request.position.z - 1.0f);
  return new CThunderVolt(at, Cool, request.param1.AsFloat(), request.start, request.scale);
}

void SpawnSmallVolt(const SEffectRequest& request) {
  new CThunderVolt(request.position, false, request.param1.AsFloat(), request.start, request.scale * 2.0f / 3.0f);
}

CEffect* SmallVoltArm(const SEffectRequest& request) {
  SpawnSmallVolt(request);
  return nullptr;
}

CEffect* HitVoltArm(const SEffectRequest& request) {
  uint32_t glowSparks = 0, ringFlash = 0, hitFlash = 0;
  GetElementHitColors(4, &glowSparks, &ringFlash, &hitFlash, nullptr);
  const float s = 5.0f / 3.0f * request.scale;
  // One delay feeds the flash, sparks, ring, sounds and volt, so they meet at the moment of the
  // strike. The sizes differ: a request scale of 3 gives 5 for the hit marks and 2 for the volt.
  const double delay = request.param1.AsFloat();
  SpawnHitFlash(request.position, hitFlash, s, delay);
  SpawnGlowSparkBurst(request.position, glowSparks, 0.15f, 1.1f * s, 8, 0.6, delay);
  SpawnRingFlash(request.position, ringFlash, 0.8f * s, delay);
  PlayArmSound(request.id, "ef933", delay);
  PlayArmSound(request.id, "ef931", delay);
  SpawnSmallVolt(request);
  return nullptr;
}

CEffect* ThunderStormArm(const SEffectRequest& request) {
  LaunchThunderStorm(request.position, request.scale, request.param1.AsFloat());
  return nullptr;
}

// The sweep is made unlisted, so the returned pointer is the hold on it and the receiver has to
// run it.
CEffect* LightningVoltArm(const SEffectRequest& request) { return LaunchLightningVolt(request, false); }

// Rows marked finite_times have arms that read param1 or start as numbers; the unmarked arms read
// neither. An arm that begins to use one of them needs the mark as well.
constexpr library_arm_t kThunderArms[] = {
    {102, LoweredVoltArm<false>, arm_reads_t::finite_times},
    {103, LightningVoltArm, arm_reads_t::finite_times},
    {127, LoweredVoltArm<true>, arm_reads_t::finite_times},
    {342, SmallVoltArm, arm_reads_t::finite_times},
    {343, HitVoltArm, arm_reads_t::finite_times},
    {489, FixedThunderBallArm},
    {510, ThunderBallArm},
    {538, LightThunderRainArm},
    {539, ThunderRainArm},
    {540, HeavyThunderRainArm},
    {677, ThunderStormArm, arm_reads_t::finite_times},
};

}  // namespace

bool RegisterThunderArms(CEffectArmTable& arms) { return RegisterArmList(arms, kThunderArms); }

}  // namespace efEffect
