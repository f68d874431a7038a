/*
 * Makes the marks of blows on the ground, and one bright magic hit. CDownHitEx does most of its
 * work in its constructor; Update only adds rising streaks, and only when the scale is large
 * enough. The free functions and the arms lay red flash hits and circles over it and give it half
 * their own scale, so a request needs a scale of 5 before streaks appear. The arms return null, as
 * nothing here is handed back to the requester.
 */
#include "effect/library/hits/down_hit.h"

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/hits/composite_hits.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/library/hits/hit_recipes.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/hits/skill_sparkles.h"
#include "effect/library/spawners/spark_particles.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

// Shared by the constructor, for two extra sounds, and by Update, for the streaks, so that the two
// go together.
constexpr float kRisingStreakScale = 2.5f;
constexpr double kRisingStreakPeriod = 0.01;
constexpr double kRisingStreaksUntil = 0.25;
constexpr double kDownHitRun = 0.5;
constexpr int kDownHitLayer = 5;
// An eighth of a turn in radians, so the eight marks of a ring close the circle.
constexpr float kSlamRingStep = 0.7853982f;

}  // namespace

CDownHitEx::CDownHitEx(const D3DXVECTOR3& positionIn, float scaleIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      scale(scaleIn) {
  const float s = scale;
  SpawnCylinderWave(position, 0xA06464C8, 13.0f * s, 0xC8C85032, 1.0f, 0.9);
  new CExplode(position + D3DXVECTOR3(0.0f, 0.7f * s, 0.0f), 1.6f * 1.4f * s, false, 0x00C85032, 0xFFFFFFFF, true,
               1.0, 1.4f * s, 0.0f);
  SpawnSparkShower(position, s, 0.5f * s, 0xC86432, 1.0f, 0.0f);
  for (const char* name : {"ef073", "ef060", "ef061"}) PlayEffectSound(name, 100);
  if (s >= kRisingStreakScale) {
    PlayEffectSound("ef803", 100);
    PlayEffectSound("ef078b", 100);
  }
}

bool CDownHitEx::Update(double dt) {
  if (scale < kRisingStreakScale) return false;
  // The test looks at where the step began, so a step from 0.24 to 0.29 s still throws its full
  // count, about five streaks.
  if (elapsed - dt < kRisingStreaksUntil) {
    for (uint64_t tick = TickCount(elapsed, dt, kRisingStreakPeriod); tick > 0; --tick) SpawnRisingStreak();
  }
  return elapsed < kDownHitRun;
}

void CDownHitEx::SpawnRisingStreak() {
  const double lifetime = 0.4 + 0.1 * RandomUnit();
  // A draw of 0 gives 2.56 and a draw of 1 about 4.16. The value feeds both height and distance,
  // so taller streaks also tend to fly farther. The distance, unlike the height, doesn't grow with
  // the scale.
  const float v = (1.6f + 0.9999999f * DrawAmount()) * 1.6f;
  const float g = DrawAmount();
  // For draws between 0 and 1, squaring favours the shorter streaks.
  const float halfHeight = (0.45f + 0.3f * g * g) * v * 0.7f * scale;
  const float halfWidth = (0.01f + 0.09f * DrawAmount()) * halfHeight;
  // The alpha runs from 160 to 239, so it fits in the top byte when shifted.
  const uint32_t alpha = 160u + velkor::random_u32() % 80u;
  const float distance = (3.0f + 3.0f * DrawAmount()) * v;
  const float a = kFullTurn * DrawBelowOne();
  // The start lies on a circle whose radius is the scale, and the same angle gives the outward
  // lean, so the streaks spread away from the centre. With 5 up to 1 out, the flattest rise is
  // about 11 degrees off the vertical.
  const D3DXVECTOR3 start = position + scale * D3DXVECTOR3(std::cos(a), 0.0f, std::sin(a));
  const D3DXVECTOR3 rise(std::cos(a), 5.0f + 5.0f * DrawAmount(), std::sin(a));
  D3DXVECTOR3 direction;
  D3DXVec3Normalize(&direction, &rise);
  SpawnStreakPrimitive(start, alpha << 24 | 0xC84146u, halfWidth, halfHeight, direction, distance, lifetime);
}

void SpawnGroundSlamRings(const D3DXVECTOR3& position, float scale) {
  // A scale of 0 gives rings at 6, 12 and 18 from the centre after 0.15, 0.30 and 0.45 s, with
  // marks of size 4.2.
  const float s = scale == 0.0f ? 6.0f : scale;
  const float t = 0.7f * s;
  for (int k = 1; k <= 3; ++k) {
    const double delay = 0.15 * k;
    // The middle ring is turned by half a step, 22.5 degrees, so its marks fall between those of
    // the rings on either side.
    const float offset = k == 2 ? kSlamRingStep / 2.0f : 0.0f;
    for (int j = 0; j < 8; ++j) {
      const float angle = static_cast<float>(j) * kSlamRingStep + offset;
      const D3DXVECTOR3 p =
          position + static_cast<float>(k) * s * D3DXVECTOR3(std::cos(angle), 0.0f, std::sin(angle));
      SpawnRedFlashSparkHit(p, t, 0.0f, delay);
      SpawnCircleFlash(p, 0xDCC85032, t, 2, 1.0f, delay);
    }
  }
  SpawnRedFlashSparkHit(position, s, 0.0f, 0.0);
  SpawnCircleFlash(position, 0xDCC85032, s, 2, 1.0f, 0.0);
  // The default size of 6 arrives here as 3, which is above the threshold, so that slam has rising
  // streaks.
  new CDownHitEx(position, 0.5f * s);
}

void SpawnGlowSparkHit(const D3DXVECTOR3& position, float scale) {
  const float s = scale;
  for (int i = 0; i < 2; ++i) {
    SpawnGrowingGlow("hit1", position, 0xA06464C8, 0.0f, EaseSqrt, 2.0f * s, 2.0f * s, kFlashLifetime, 0.05 * i);
  }
  SpawnGlowBurst(position, 0xC8C86432, s, 0.0);
  for (int i = 0; i < 3; ++i) {
    CBillboard* ring = SpawnBillboard("circle_30", position, 0.3, 1.5f * s, 0x64C86496, kDownHitLayer);
    if (ring != nullptr) DelayParticle(*ring, 0.05 * i);
  }
  SpawnHitSparks(position, 0x64C86496, 2.5f * s, 16, 1.0f, 1.2, 0.0);
  SpawnSkillSparkles(position, s, 0xC8C86496);
  for (int i = 0; i < 2; ++i) {
    CEffectModel* wave = SpawnCylinderWaveNoZ(position, 0x32C86496, 5.0f * s, 0x64C86496, 0.4f, 0.6);
    // Starting the clock below zero holds the second wave back by 0.1 s.
    if (wave != nullptr) wave->elapsed = -0.1 * i;
  }
  for (const char* name : {"ef061", "sb006", "sb023"}) PlayEffectSound(name, 100);
}

namespace {

CEffect* GlowSparkArm(const SEffectRequest& request) {
  SpawnGlowSparkHit(request.position, request.scale);
  return nullptr;
}

CEffect* RedFlashDownArm(const SEffectRequest& request) {
  SpawnRedFlashHit(request.position, request.scale, 0.0f);
  SpawnCircleFlash(request.position, 0xDCC85032, request.scale, 1, 1.0f, 0.0);
  new CDownHitEx(request.position, 0.5f * request.scale);
  return nullptr;
}

CEffect* RedFlashSparkDownArm(const SEffectRequest& request) {
  SpawnRedFlashSparkHit(request.position, request.scale, 0.0f, 0.0);
  SpawnCircleFlash(request.position, 0xDCC85032, request.scale, 2, 1.0f, 0.0);
  new CDownHitEx(request.position, 0.5f * request.scale);
  return nullptr;
}

// A request scale of 0 is passed on as it is, and becomes 6 in the function called.
CEffect* GroundSlamArm(const SEffectRequest& request) {
  SpawnGroundSlamRings(request.position, request.scale);
  return nullptr;
}

constexpr library_arm_t kDownHitArms[] = {
    {555, GlowSparkArm}, {606, RedFlashDownArm}, {607, RedFlashSparkDownArm}, {631, GroundSlamArm}};

}  // namespace

bool RegisterDownHitArms(CEffectArmTable& arms) { return RegisterArmList(arms, kDownHitArms); }

}  // namespace efEffect
