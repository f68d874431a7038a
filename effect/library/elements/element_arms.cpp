/*
 * Maps effect ids to element hits, slashes, blood and the target cross. An arm reads its element
 * from a request parameter, looks up colours, passes them with the request's position and scale to
 * the spawners, and plays sounds under the request's id. Variants of one effect are template
 * instances, because the table holds plain functions that take only the request. The arms return
 * null, so the caller gets no effect back.
 */
#include "effect/library/elements/element_arms.h"

#include <algorithm>

#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/arm_values.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/elements/blood_splash.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/elements/cross_slash.h"
#include "effect/library/elements/cross_target.h"
#include "effect/library/elements/element_colors.h"
#include "effect/library/elements/element_hits.h"
#include "effect/library/elements/flash_angle.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

// Bounds the work one request can cause; at this cap the last flash starts at 63 * 0.05 = 3.15 s.
constexpr int kMostFlashes = 64;

CEffect* ElementGlowHitArm(const SEffectRequest& request) {
  SpawnElementGlowHit(request);
  return nullptr;
}

CEffect* ElementFlashArm(const SEffectRequest& request) {
  SpawnElementFlashWithSound(request);
  return nullptr;
}

// trunc(param1) flashes of element 3 pointing up, the later ones scattered about the point and
// 0.05 s apart; the first is made even for a count below 1.
CEffect* FlashVolleyArm(const SEffectRequest& request) {
  const int count = std::clamp(WholeParam(request.param1), 0, kMostFlashes);
  // The request is const, so the fixed angle and element go into a copy, which also carries each
  // flash's position.
  SEffectRequest copy = request;
  copy.param1 = SEffectParam::FromFloat(90.0f);
  copy.param2 = SEffectParam::FromFloat(3.0f);
  // Made outside the loop, at the request's own position and without delay. The loop starts at 1,
  // so a count of 3 gives three flashes in all.
  SpawnElementFlash(copy, 0.0);
  PlayArmSound(request.id, "sb024");
  for (int k = 1; k < count; ++k) {
    // Two separate statements fix the order of the random draws, the vertical one first. The
    // scatter reaches one scale up or down but only half a scale sideways.
    const float w = velkor::draw_uniform_real({-1.0f, 1.0f});
    const float v = velkor::draw_uniform_real({-0.5f, 0.5f});
    // Starts from request.position, not copy.position, so the offsets do not add up from flash to
    // flash.
    copy.position = request.position + D3DXVECTOR3(v * request.scale, w * request.scale, 0.0f);
    // Flash and sound share this delay and so stay together.
    const double delay = 0.05 * k;
    SpawnElementFlash(copy, delay);
    PlayArmSound(request.id, "sb024", delay);
  }
  return nullptr;
}

// SparksAround adds a ring of sparks and changes the sound; the glow flash and glow sparks are the
// same in both.
template <bool SparksAround>
CEffect* ElementGlowFlashArm(const SEffectRequest& request) {
  uint32_t core = 0, halo = 0, glowSparks = 0, sparkRing = 0;
  // The element comes from param2 here, while the burst and ring arms read param1. A null pointer
  // tells the lookup to skip the spark ring colour.
  GetElementFlashColors(WholeParam(request.param2), &core, &halo, &glowSparks, SparksAround ? &sparkRing : nullptr);
  const float s = request.scale;
  SpawnGlowFlash(request.position, core, s, FlashAngle(request), halo, 1.2f, true, 0.0);
  SpawnGlowSparkBurst(request.position, glowSparks, 0.15f, 1.1f * s, 8, 0.6, 0.0);
  if (SparksAround) SpawnHitSparksAround(request.position, sparkRing, 1.2f * s, 12, 0.5f, 0.8, 0.0);
  PlayArmSound(request.id, SparksAround ? "sb021" : "sb020");
  return nullptr;
}

// WithRings makes the sparks reach 1.2 times as far, changes the sound and adds two rings.
template <bool WithRings>
CEffect* ElementGlowBurstArm(const SEffectRequest& request) {
  const int element = WholeParam(request.param1);
  const uint32_t glow = GetElementGlowColor(element);
  const float s = request.scale;
  SpawnElementGlowBurst(request.position, glow, s, GetElementShineColor(element), GetElementShineEndColor(element));
  SpawnHitSparks(request.position, glow, WithRings ? 1.2f * s : s, 12, 1.0f, 1.0, 0.0);
  PlayArmSound(request.id, WithRings ? "sb006" : "sb005");
  // The plain version is done here; what follows belongs to the rings alone.
  if (!WithRings) return nullptr;
  for (int i = 0; i < 2; ++i) {
    CBillboard* ring = SpawnBillboard("circle_11", request.position, 0.4, 1.5f * s, HalfAlpha(glow), kFlashLayer);
    // The second ring starts 0.05 after the first; a ring that could not be made is skipped.
    if (ring != nullptr) DelayParticle(*ring, 0.05 * i);
  }
  return nullptr;
}

// The ring hits of ids 297 to 302: an optional hit flash, glow sparks, optional sparks around,
// a ring flash, and their sounds.
struct ring_hit_t {
  bool softRing;
  float hitFlashScale;  // 0: none
  bool sparksAround;
  float ringScale;
  const char* firstSound;
  const char* secondSound;  // null: none
};

// Hit is a template argument by reference, so it must name a constant with static storage, such as
// those below. Each one gives the table its own function.
template <const ring_hit_t& Hit>
CEffect* ElementRingHitArm(const SEffectRequest& request) {
  const int element = WholeParam(request.param1);
  uint32_t glowSparks = 0, ringFlash = 0, hitFlash = 0, sparkRing = 0;
  // Both lookups have the same signature and differ only in the ring flash colour, so one pointer
  // serves for either.
  auto* const lookup = Hit.softRing ? GetElementHitColorsSoftRing : GetElementHitColors;
  // Colours that this hit does not use are asked for with null and stay 0; the same conditions
  // guard the spawns that would use them.
  lookup(element, &glowSparks, &ringFlash, Hit.hitFlashScale != 0.0f ? &hitFlash : nullptr,
         Hit.sparksAround ? &sparkRing : nullptr);
  const float s = request.scale;
  // For kSmallFlashSoftRing at scale 2 the hit flash gets 1.0 and the ring 2.0.
  if (Hit.hitFlashScale != 0.0f) SpawnHitFlash(request.position, hitFlash, Hit.hitFlashScale * s, 0.0);
  SpawnGlowSparkBurst(request.position, glowSparks, 0.15f, 1.1f * s, 8, 0.6, 0.0);
  if (Hit.sparksAround) SpawnHitSparksAround(request.position, sparkRing, 1.2f * s, 12, 0.5f, 0.8, 0.0);
  SpawnRingFlash(request.position, ringFlash, Hit.ringScale * s, 0.0);
  PlayArmSound(request.id, Hit.firstSound);
  if (Hit.secondSound != nullptr) PlayArmSound(request.id, Hit.secondSound);
  return nullptr;
}

// The fields are given by position: soft ring, hit flash scale, sparks around, ring scale, then
// the two sounds. Swapping the two scales would still compile.
constexpr ring_hit_t kGlowRing = {false, 0.0f, false, 0.8f, "sb024", nullptr};
constexpr ring_hit_t kFlashGlowRing = {false, 1.0f, false, 0.8f, "sb024", "sb023"};
constexpr ring_hit_t kFlashSparkRing = {false, 1.0f, true, 0.8f, "sb021", "sb023"};
constexpr ring_hit_t kSmallFlashSoftRing = {true, 0.5f, false, 1.0f, "sb024", nullptr};
constexpr ring_hit_t kFlashSoftRing = {true, 1.0f, false, 1.0f, "sb024", "sb023"};
constexpr ring_hit_t kFlashSparkSoftRing = {true, 1.0f, true, 1.0f, "sb021", "sb023"};

CEffect* CrossTargetArm(const SEffectRequest& request) {
  SpawnCrossTarget(request.position, request.scale);
  return nullptr;
}

CEffect* BloodSplashArm(const SEffectRequest& request) {
  SpawnBloodSplash(request.position, request.scale);
  return nullptr;
}

CEffect* BloodBurstArm(const SEffectRequest& request) {
  SpawnBloodBurst(request.position, request.scale);
  return nullptr;
}

template <bool WithSparks>
CEffect* CrossSlashArm(const SEffectRequest& request) {
  // param1 is used as it is, in radians and without truncation, because SpawnCrossSlash adds
  // D3DX_PI to it.
  SpawnCrossSlash(request.position, request.scale, request.param1.AsFloat());
  // The delay of 0.2 matches kAfterSlash in cross_slash.cpp, so these sparks start with the other
  // closing flashes.
  if (WithSparks) SpawnHitSparksAround(request.position, 0xF0C85032, 1.2f * request.scale, 12, 0.5f, 0.8, 0.2);
  return nullptr;
}

// Ids 290 and 294 share one arm. Ids 297 to 302 are one template with six different settings.
constexpr library_arm_t kElementArms[] = {
    {154, FlashVolleyArm},
    {173, BloodSplashArm},
    {174, BloodBurstArm},
    {290, ElementGlowHitArm},
    {291, ElementFlashArm},
    {292, ElementGlowFlashArm<false>},
    {293, ElementGlowFlashArm<true>},
    {294, ElementGlowHitArm},
    {295, ElementGlowBurstArm<false>},
    {296, ElementGlowBurstArm<true>},
    {297, ElementRingHitArm<kGlowRing>},
    {298, ElementRingHitArm<kFlashGlowRing>},
    {299, ElementRingHitArm<kFlashSparkRing>},
    {300, ElementRingHitArm<kSmallFlashSoftRing>},
    {301, ElementRingHitArm<kFlashSoftRing>},
    {302, ElementRingHitArm<kFlashSparkSoftRing>},
    {591, CrossTargetArm},
    {613, CrossSlashArm<false>},
    {614, CrossSlashArm<true>},
};

}  // namespace

bool RegisterElementArms(CEffectArmTable& arms) { return RegisterArmList(arms, kElementArms); }

}  // namespace efEffect
