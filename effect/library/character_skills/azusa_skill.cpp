/*
 * Plays a beam in two parts. PlayAzusaSkill7 creates the flash rings and the spark trail up front,
 * then starts a CAzusaSkill7, whose constructor fires the opening cone and whose updates add
 * streaks and ring pairs. Those updates count the whole periods crossed in each step, so the
 * number spawned follows elapsed time and not the frame rate. The beam length and the trail both
 * come from 5 × scale and must change together.
 */
#include "effect/library/character_skills/azusa_skill.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/common/axis_angle_between.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/rotating/cone_blasts.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/fire/fire.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/random_direction.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "vlib/random/random_between.h"

namespace efEffect {
namespace {

constexpr int kAzusaLayer = 5;
constexpr int kAzusaRingPairs = 10;
constexpr double kAzusaStreakPeriod = 0.01;
constexpr double kAzusaRingPeriod = 0.02;
constexpr int kAzusaTrailSparks = 256;
const D3DXVECTOR3 kAzusaUp(0.0f, 1.0f, 0.0f);

// Transforms as a direction, so only the rotation part of the basis acts and no translation is
// added.
D3DXVECTOR3 AzusaBasisApplied(const D3DXMATRIX& basis, const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &basis);
  return out;
}

void SpawnAzusaTrailSpark(const D3DXVECTOR3& p, float s, float f, bool smoke) {
  const D3DXVECTOR3 w = DrawPitchFirstDirectionBelowOne();
  // The square root moves sparks away from the centre line: a draw of 0.25 already gives half of
  // the 1.7 × s reach.
  const float r = std::sqrt(DrawAmount()) * s * 1.7f;
  const D3DXVECTOR3 q = p + w * r;
  const float z = DrawAmount() * 1.5f + 0.5f;
  CBillboard* spark = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(q, z / 2.0f, z / 2.0f, 0xC8C83232, 0.0f), kAzusaLayer, 0.3),
      "ball_02");
  if (spark != nullptr) {
    spark->depthTest = false;
    const float rise = (DrawAmount() * 1.8f + 0.6f) * z;
    const float b = DrawBelowOne() * kFullTurn;
    const float u = DrawAmount() * 2.0f;
    const D3DXVECTOR3 to = q + D3DXVECTOR3(std::cos(b) * u, rise, std::sin(b) * u);
    spark->positionTrack = {MotionLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
    SetSizeTrack(*spark, EaseSqrt, z, z);
    SetEnvelope(*spark, 0.1f, 0.7f);
    // f is the spark's place along the beam, so the trail lights up from the caster outward.
    // Halfway along, the wait is 0.1 s plus up to 0.1 s of jitter.
    DelayParticle(*spark, 0.2 * f + velkor::RandomBetween(0.0, 0.1));
  }
  // Smoke uses the spark's point and the same 0.2 × f offset, but does not depend on the spark
  // having been registered.
  if (smoke) SpawnFireSmoke(q, 0xC8C85032, 0.4, s, true, -0.2 * f, 5.0f, kAzusaLayer);
}

}  // namespace

CAzusaSkill7::CAzusaSkill7(const D3DXVECTOR3& originIn, const D3DXVECTOR3& directionIn, float lengthIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      origin(originIn),
      direction(directionIn),
      length(lengthIn) {
  D3DXMatrixIdentity(&beamBasis);
  // The basis turns +y onto the beam. An exactly upward direction needs no turn and keeps the
  // identity.
  if (direction != kAzusaUp) beamBasis = TurnUpOnto(direction);
  const float b = length;
  SpawnOrangeCone({origin + 0.5f * b * direction, D3DXVECTOR3(0.3f * b, -0.5f * b, 0.3f * b),
                   origin + 2.0f * b * direction, D3DXVECTOR3(0.0f, -2.0f * b, 0.0f), direction, 0.56, 0.0f, 0.0});
  for (const char* name : {"ef073", "ef044", "ef082", "ef703", "ef810", "ef933"}) PlayEffectSound(name, 100);
}

bool CAzusaSkill7::Update(double dt) {
  // Streaks come before rings because the ring loop can end the effect, and the last update should
  // still emit its streaks. The loop stops at the tenth pair even when a long step crosses more
  // ring periods.
  const uint64_t streaks = TickCount(elapsed, dt, kAzusaStreakPeriod);
  for (uint64_t i = 0; i < streaks; ++i) SpawnStreak();
  const uint64_t rings = TickCount(elapsed, dt, kAzusaRingPeriod);
  for (uint64_t i = 0; i < rings; ++i) {
    if (!SpawnRingPair()) return false;
    if (++ringCount >= kAzusaRingPairs) return false;
  }
  return true;
}

void CAzusaSkill7::SpawnStreak() {
  // Between 0.12 and 0.18 s.
  const double life = (RandomUnit() * 0.19999999999999996 + 0.4) * 0.3;
  const float r = 0.3f * length;
  const float width = (DrawAmount() * 0.04f + 0.02f) * r;
  const float height = (DrawAmount() * 0.8f + 0.8f) * r;
  const float k = DrawAmount() * 0.20000005f + 1.0f;
  const float c = DrawBelowOne() * kFullTurn;
  // A random direction in the plane across the beam, so the streaks start on a ring around it, 1
  // to 1.2 radii out.
  const D3DXVECTOR3 side = AzusaBasisApplied(beamBasis, D3DXVECTOR3(std::cos(c), 0.0f, std::sin(c)));
  const D3DXVECTOR3 p = origin + side * k * r;
  CPrimitive* streak = RegisterWithTexture(
      std::make_unique<CPrimitive>(WholeTextureDesc(p, width, height, 0x78C86432, 0.0f), kAzusaLayer, true, kAzusaUp,
                                   life),
      "effect06");
  if (streak == nullptr) return;
  const D3DXVECTOR3 d = AzusaBasisApplied(beamBasis, kAzusaUp);
  const float m = DrawAmount() * 2.0f + 4.0f;
  // The streak covers 2 to 3 radii, which is 0.6 to 0.9 of the length. For a length of 30, r is 9
  // and the travel 18 to 27.
  const D3DXVECTOR3 travel = d * r * m / 2.0f;
  const D3DXVECTOR3 to = p + travel;
  streak->positionTrack = {MotionLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
  SetEnvelope(*streak, 0.2f, 0.8f);
  D3DXVec3Normalize(&streak->axis, &travel);
  streak->alignToAxis = true;
  streak->faceCameraAroundAxis = true;
}

bool CAzusaSkill7::SpawnRingPair() {
  const float l = length;
  // Pairs step by a tenth of the length, from 0.2 of it for the first to 1.1 for the tenth. A
  // length of 30 puts them 6 to 33 along the beam.
  const D3DXVECTOR3 centre = origin + direction * static_cast<float>(ringCount + 2) * l / 10.0f;
  for (float factor : {0.7f, 0.35f}) {
    const CEffectModel* ring =
        SpawnOrangeCone({centre + direction * 0.4f * l, D3DXVECTOR3(0.2f * l * factor, -8.0f * factor, 0.2f * l * factor),
                         centre, D3DXVECTOR3(1.2f * l * factor, -2.0f * factor, 1.2f * l * factor), direction, 0.4, 0.6f,
                         0.0});
    if (ring == nullptr) return false;
  }
  return true;
}

void PlayAzusaSkill7(const D3DXVECTOR3& origin, float angle, float scale, bool smoke) {
  const D3DXVECTOR3 direction(std::sin(angle), 0.0f, std::cos(angle));
  const float s = scale == 0.0f ? 6.0f : scale;
  for (int i = 0; i < 2; ++i) {
    CPrimitive* ring = SpawnPrimitive("circle_11", origin, 0.4, 3.0f * s, 0x64FF6446, &direction);
    // Both rings are identical; the second follows 0.08 s later as an echo.
    if (ring != nullptr && i == 1) DelayParticle(*ring, 0.08);
  }
  SpawnPrimitive("circle_04", origin, 0.4, 6.0f * s, 0x64FFFFFF, &direction);
  for (int j = 0; j < kAzusaTrailSparks; ++j) {
    const float f = static_cast<float>(j) / static_cast<float>(kAzusaTrailSparks);
    SpawnAzusaTrailSpark(origin + direction * (5.0f * s * f), s, f, smoke && j % 8 == 0);
  }
  // The constructor has already listed the effect, so release() gives up this function's ownership
  // instead of destroying the running beam.
  std::make_unique<CAzusaSkill7>(origin, direction, 5.0f * s).release();
}

namespace {

// The smoke choice is a template argument so that each variant is a plain function that fits the
// arm table.
template <bool Smoke>
CEffect* AzusaSkillArm(const SEffectRequest& request) {
  // The request's direction.x carries the facing angle in radians, not a vector component.
  PlayAzusaSkill7(request.position, request.direction.x, request.scale, Smoke);
  return nullptr;
}

constexpr library_arm_t kAzusaSkillArms[] = {{556, AzusaSkillArm<false>}, {626, AzusaSkillArm<true>}};

}  // namespace

bool RegisterAzusaSkillArms(CEffectArmTable& arms) { return RegisterArmList(arms, kAzusaSkillArms); }

}  // namespace efEffect
