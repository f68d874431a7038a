/*
 * Builds hit marks from billboards and shared burst spawners, leaving only the repeated line to an
 * effect that lives on. The table at the end maps an id to an arm, which turns template constants
 * and request fields into arguments. The small and large forms both end in SpawnIbukiSkillHit,
 * which, like the slash hit, finishes by creating a CIbukiSkill1 whose updates add the lines. The
 * variant flag travels down with the call and selects a colour row and, in the common part, a
 * different impact.
 */
#include "effect/library/character_skills/ibuki_skill.h"

#include <memory>
#include <utility>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/hits/composite_hits.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/library/hits/hit_impact.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/hits/skill_sparkles.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/library/thrusts/thrust_hits.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr double kSlashTick = 0.04;
constexpr int kSlashLines = 3;
constexpr int kSkillLayer = 5;

struct ibuki_colours_t {
  uint32_t glow;
  uint32_t sparkle;
  uint32_t slash;
  uint32_t ring;
};

// The rows are filled by position, so their order must follow the fields: glow, sparkle, slash,
// ring. Both rows keep the alphas C8, C8, 78 and 64 and differ only in the lower three bytes.
constexpr ibuki_colours_t kIbukiColours[2] = {
    {0xC8C86432, 0xC8C85032, 0x78C85032, 0x64C85032},
    {0xC8969632, 0xC8969632, 0x78969632, 0x64969632},
};

const ibuki_colours_t& IbukiColours(bool variant) { return kIbukiColours[variant ? 1 : 0]; }

}  // namespace

CIbukiSkill1::CIbukiSkill1(const D3DXVECTOR3& positionIn, uint32_t colorIn, float rotationIn, float lengthIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      length(lengthIn),
      color(colorIn),
      rotation(rotationIn) {}

bool CIbukiSkill1::Update(double dt) {
  // A long frame can hold several ticks, and the lines owed are then made together. The count is
  // checked after each one, so five ticks in the first update still give three lines and then
  // false.
  for (uint64_t tick = TickCount(elapsed, dt, kSlashTick); tick > 0; --tick) {
    SpawnLine();
    if (++slash_count >= kSlashLines) return false;
  }
  return true;
}

void CIbukiSkill1::SpawnLine() {
  // The line starts with no width and 3 high; the size track below stretches it to the full length
  // while its height falls to 0.
  auto made = std::make_unique<CBillboard>(WholeTextureDesc(position, 0.0f, 3.0f, color, rotation), kSkillLayer, 0.2);
  CBillboard* line = RegisterWithTexture(std::move(made), "ball_03");
  if (line == nullptr) return;
  line->depthTest = false;
  SetSizeTrack(*line, EaseLinear, length, 0.0f);
  SetEnvelope(*line, 0.1f, 0.7f);
}

void SpawnIbukiSlashHit(const D3DXVECTOR3& position, float rotation) {
  constexpr float kSize = 6.0f;
  SpawnBlueFlashSparkHit(position, kSize, 0.0f);
  SpawnCircleFlash(position, 0xC85A5AE6, kSize, 2, 1.0f, 0.0);
  for (int i = 0; i < 2; ++i) {
    SpawnGrowingGlow("hit1", position, 0xA06464C8, 0.0f, EaseSqrt, 12.0f, 12.0f, kFlashLifetime, 0.05 * i);
  }
  SpawnGlowBurst(position, 0xC8C86432, kSize, 0.0);
  // Nothing here keeps the pointer: the effect lives on through the registration its constructor
  // asks of the base class.
  new CIbukiSkill1(position, 0x786464C8, rotation, 70.0f);
}

void SpawnIbukiSkillHit(const D3DXVECTOR3& position, bool variant, float scale, float length, float rotation) {
  const ibuki_colours_t& colours = IbukiColours(variant);
  const float s = scale;
  SpawnGlowBurst(position, colours.glow, s, 0.0);
  // The variant leaves the impact to SpawnHitImpact; the plain form builds it from rings at 0,
  // 0.05 and 0.1 s, sparks and two flashes. The glow before and the sparkles and line after belong
  // to both.
  if (variant) {
    SpawnHitImpact(position, true, 0.5f * s, kNoHitAngle, kNoHitAngle, 3.0f, s, true, 4, 0.0);
  } else {
    for (int i = 0; i < 3; ++i) {
      CBillboard* ring = SpawnBillboard("circle_30", position, 0.3, 1.5f * s, 0x64C86496, kSkillLayer);
      if (ring != nullptr) DelayParticle(*ring, 0.05 * i);
    }
    SpawnHitSparksAround(position, 0xC8C85032, s, 16, 1.0f, 1.0, 0.0);
    SpawnPinkFlashSparkHit(position, s, 0.0f);
    SpawnCircleFlash(position, 0xC8C86432, s, 2, 1.0f, 0.0);
  }
  SpawnSkillSparkles(position, s, colours.sparkle);
  new CIbukiSkill1(position, colours.slash, rotation, length);
}

void SpawnIbukiSkillHitSmall(const D3DXVECTOR3& position, bool variant, float scale) {
  // Only an exact 0 takes the default, so a negative scale passes through unchanged.
  SpawnIbukiSkillHit(position, variant, scale == 0.0f ? 6.0f : scale, 40.0f, -0.1f);
}

void SpawnIbukiSkillHitLarge(const D3DXVECTOR3& position, bool variant, float scale) {
  const float s = scale == 0.0f ? 12.0f : scale;
  // The streak burst's 24 streaks and its two sounds; the rings between them play no sound.
  SEffectRequest burst;
  burst.position = position;
  burst.scale = s;
  LaunchStreakBurst(burst);
  for (int i = 0; i < 2; ++i) {
    CBillboard* ring = SpawnBillboard("circle_11", position, 0.4, 2.0f * s, IbukiColours(variant).ring, kSkillLayer);
    if (ring != nullptr) DelayParticle(*ring, 0.05 * i);
  }
  SpawnBillboard("circle_04", position, 0.4, 4.0f * s, 0x64FFFFFF, kSkillLayer);
  // The common part gets the resolved s, not the raw scale, so a scale of 0 stays 12 here too. The
  // line is 80 long, twice that of the small form.
  SpawnIbukiSkillHit(position, variant, s, 80.0f, -0.1f);
}

namespace {

// Floating-point template arguments need C++20, so the angle is given in whole hundredths of a
// radian: -10 becomes -0.1 and 140 becomes 1.4.
template <int kHundredthsOfRotation>
CEffect* IbukiSlashArm(const SEffectRequest& request) {
  SpawnIbukiSlashHit(request.position, static_cast<float>(kHundredthsOfRotation) / 100.0f);
  return nullptr;
}

template <bool kVariant>
CEffect* IbukiSmallArm(const SEffectRequest& request) {
  SpawnIbukiSkillHitSmall(request.position, kVariant, request.scale);
  return nullptr;
}

template <bool kVariant>
CEffect* IbukiLargeArm(const SEffectRequest& request) {
  SpawnIbukiSkillHitLarge(request.position, kVariant, request.scale);
  return nullptr;
}

constexpr library_arm_t kIbukiArms[] = {
    {541, IbukiSlashArm<-10>},  {542, IbukiSlashArm<140>},  {543, IbukiSmallArm<false>},
    {627, IbukiSmallArm<true>}, {547, IbukiLargeArm<false>}, {628, IbukiLargeArm<true>},
};

}  // namespace

bool RegisterIbukiSkillArms(CEffectArmTable& arms) { return RegisterArmList(arms, kIbukiArms); }

}  // namespace efEffect
