/*
 * Runs a gust as a small state machine driven by the elapsed time of each update. Rings are
 * emitted first, then a single burst moves the stage from 0 to 1, and each wave adds one more
 * until the effect ends at stage 3. TickCount turns elapsed time and frame length into a number of
 * due steps, so the emission rate does not depend on the frame rate. The launch functions only
 * create the effect and keep no pointer to it.
 */
#include "effect/library/wind/wind_sonic.h"

#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/library/common/tick_count.h"
#include "effect/library/wind/tornadoes.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kSonicLayer = 5;
constexpr int32_t kBuildRings = 24;
constexpr int32_t kLastStage = 3;
constexpr uint32_t kSonicBlue = 0x6464C8;

// The fraction as an alpha byte, truncated; outside 0 to 1 (NaN included) the nearer bound.
int32_t AlphaOfFraction(float fraction) {
  const float value = fraction * 255.0f;
  // Written as a negated comparison so that NaN also lands here, because converting NaN to an
  // integer is undefined. A fraction of 0.5 gives 127.5 and so 127.
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255 : static_cast<int32_t>(value);
}

}  // namespace

// The delay is handed to the base negated, so the effect's clock starts below zero. The three
// sounds are scheduled here and not in Update, so they must add the delay themselves; without one
// they come at 0.01, 0.21 and 0.41 s.
CWindSonic::CWindSonic(const D3DXVECTOR3& positionIn, float sizeIn, bool swirlsIn, float alphaFraction,
                       double startDelay)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, -startDelay, kRegisterInsert),
      position(positionIn),
      size(sizeIn),
      alpha(AlphaOfFraction(alphaFraction)),
      swirls(swirlsIn),
      extra_sound(swirlsIn) {
  for (int i = 0; i < 3; ++i) PlayEffectSound("ef075b", 100, startDelay + 0.01 + 0.2 * i);
}

CWindSonic::~CWindSonic() { DestroyEffectResources(held); }

// `rgb` must have an empty top byte, because the alpha is ORed over it. With alpha and k both at
// most 255 the product cannot overflow and the result fits a byte: alpha 127 and k 200 give 99.
uint32_t CWindSonic::Tint(uint32_t k, uint32_t rgb) const {
  return ((static_cast<uint32_t>(alpha) * k / 255u) << 24) | rgb;
}

bool CWindSonic::Update(double dt) {
  // This block stands before the build-time check on purpose. At one ring per 0.015 s, 24 rings
  // take about 0.36 s, so the last few still appear after the burst at 0.3 s. The second test in
  // the loop stops a long frame from passing the limit.
  if (rings_spawned < kBuildRings) {
    const uint64_t due = TickCount(elapsed, dt, build_time / 20.0);
    for (uint64_t i = 0; i < due && rings_spawned < kBuildRings; ++i) {
      SpawnWindRing(position, 1.5f * size, 0.0f, Tint(200, kSonicBlue), kSonicLayer, build_time);
      ++rings_spawned;
    }
  }
  if (elapsed < build_time) return true;
  // Guards the burst so that it happens once, in the first update that reaches the build time.
  if (stage == 0) {
    stage = 1;
    Burst();
  }
  const uint64_t waves = TickCount(elapsed, dt, 0.2);
  for (uint64_t i = 0; i < waves; ++i) {
    Wave();
    // The burst has left the stage at 1, so the first wave makes it 2 and the second makes it 3
    // and ends the effect. Returning here also skips any further due waves and that update's
    // swirls.
    if (++stage == kLastStage) return false;
  }
  if (swirls) {
    const uint64_t sprays = TickCount(elapsed, dt, 0.03);
    for (uint64_t i = 0; i < sprays; ++i) SprayTwoSwirls();
  }
  return true;
}

void CWindSonic::Burst() {
  const float d = 2.0f * size;
  SpawnHitFlash(position, 0xC832C832, d, 0.0);
  SpawnGlowSparkBurst(position, 0x7864F064, 0.15f, 1.1f * d, 8, 0.6, 0.0);
  SpawnBillboard("circle_11", position, 0.4, 1.2f * d, 0x6464F064, kSonicLayer);
  // A second, identical circle follows 0.05 s later; the null check covers a refused billboard.
  if (CBillboard* later = SpawnBillboard("circle_11", position, 0.4, 1.2f * d, 0x6464F064, kSonicLayer)) {
    DelayParticle(*later, 0.05);
  }
}

// At full alpha the tint leaves k as the alpha byte: Tint(120, 0x64C832) is 0x7864C832.
void CWindSonic::Wave() {
  SpawnCylinderWaveNoZ(position, Tint(120, 0x64C832), 3.0f * size, Tint(150, kSonicBlue), 1.0f, 0.6);
  SpawnBillboardQuickGrow("circle_11", position, 0.7, 1.8f * size, Tint(150, kSonicBlue), kSonicLayer);
  PlayEffectSound("ef810", 100);
  PlayEffectSound("ef061", 100);
  if (extra_sound) PlayEffectSound("ef044", 100);
}

// Makes a pair of swirls that grow from nothing, the first to 2 and the second to 4 times the
// size, while making one full turn. If one is refused, the other is still tried.
void CWindSonic::SprayTwoSwirls() {
  for (int j = 0; j < 2; ++j) {
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    auto made = std::make_unique<CPrimitive>(WholeTextureDesc(position, 0.0f, 0.0f, Tint(200, kSonicBlue), 0.0f),
                                             kSonicLayer, true, up, 0.5);
    CPrimitive* swirl = RegisterWithTexture(std::move(made), "wind_00");
    if (swirl == nullptr) continue;
    const float grown = (2.0f + 2.0f * j) * size;
    swirl->sizeTrack = {MotionLerp2, EaseLinear, {grown, grown}, {}};
    swirl->rotationTrack = {MotionLerp1, EaseLinear, {kFullTurn}, {}};
    SetEnvelope(*swirl, 0.1f, 0.8f);
    const float yaw = kFullTurn * DrawAmount();
    const float pitch = kFullTurn * DrawBelowOne();
    // Replaces the upright axis given at construction with a random direction, so each swirl lies
    // in its own plane.
    swirl->axis = UnitVectorOfAngles(pitch, yaw);
  }
}

void LaunchWindSonic(const SEffectRequest& request) {
  new CWindSonic(request.position, 1.3f * request.scale, false, 1.0f, 0.0);
}

// Passing true for swirls also turns on the extra wave sound, since the constructor sets both
// flags from it. A scale of 2 gives a size of 2.6.
void LaunchWindSonicSwirl(const SEffectRequest& request) {
  new CWindSonic(request.position, 1.3f * request.scale, true, 1.0f, 0.0);
  PlayArmSound(request.id, "ef933");
  PlayArmSound(request.id, "ef810");
}

}  // namespace efEffect
