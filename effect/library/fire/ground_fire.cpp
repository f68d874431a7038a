/*
 * Keeps a fire or smoke column going by spawning a puff for each period crossed, until the
 * requester ends it. Both kinds share one puff routine and differ in layer, life and rise.
 * RunAhead drives Update through past frames before the effect is handed over, using prewarm_age
 * to give those puffs the age they would have by now, so the fire appears already burning.
 */
#include "effect/library/fire/ground_fire.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kGroundFireLayer = 5;
constexpr int kGroundSmokeLayer = 2;
constexpr double kGroundPuffPeriod = 0.06;
constexpr double kGroundFlameLife = 0.6;
constexpr double kGroundSmokeLife = 3.0;

void SpawnGroundPuff(const D3DXVECTOR3& p, uint32_t color, float r, float h, double lifetime, double age,
                     int layer) {
  const float half = (0.6f + 0.3f * DrawAmount()) * r;
  const float rotation = kFullTurn * DrawBelowOne();
  const float a = kFullTurn * DrawBelowOne();
  // The distance is drawn evenly along the radius, not over the area, so puffs gather towards the
  // centre.
  const float d = DrawAmount() * r;
  const D3DXVECTOR3 at = p + D3DXVECTOR3(d * std::cos(a), 0.0f, d * std::sin(a));
  CBillboard* puff = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(at, half, half, color, rotation), layer, lifetime), "smoke_00");
  if (puff == nullptr) return;
  const float life = static_cast<float>(lifetime);
  // Dividing by the squared life makes the climb independent of it. With r 1, h 4 and a life of
  // 0.6 s the speed adds 1 unit and the acceleration 1.5 to 2.5, so the puff rises 2.5 to 3.5. The
  // life must not be 0.
  const float lift = (0.75f + 0.5f * DrawAmount()) * h / (life * life);
  puff->positionTrack = {MotionBallistic3, EaseLinear, {0.0f, r / life, 0.0f}, {0.0f, lift, 0.0f}};
  SetSizeTrack(*puff, EaseLinear, 2.4f * half, 2.4f * half);
  SetEnvelope(*puff, 0.2f, 0.6f);
  puff->elapsed = age;
}

}  // namespace

void SpawnGroundFlamePuff(const D3DXVECTOR3& position, uint32_t color, float radius, float rise, double lifetime,
                          double age) {
  SpawnGroundPuff(position, color, radius, rise, lifetime, age, kGroundFireLayer);
}

void SpawnGroundSmokePuff(const D3DXVECTOR3& position, uint32_t color, float radius, float rise, double lifetime,
                          double age) {
  SpawnGroundPuff(position, color, radius, rise, lifetime, age, kGroundSmokeLayer);
}

CGroundFire::CGroundFire(const D3DXVECTOR3& positionIn, uint32_t colorIn, bool flamePuffs, float radiusIn,
                         float riseIn)
    : CEffect(kGroundFireLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterNone),
      position(positionIn),
      radius(radiusIn),
      rise(riseIn),
      color(colorIn),
      flame_puffs(flamePuffs) {}

void CGroundFire::SetColor(uint32_t argb) {
  // 0x00FFFFFF ends the fire, while 0x01000000 leaves it burning in its old colour. Nothing here
  // clears `ended` again.
  if (argb < 0x01000000u) ended = true;
}

void CGroundFire::SetAlive(int level) {
  if (level == 0) ended = true;
}

bool CGroundFire::Update(double dt) {
  const uint64_t puffs = TickCount(elapsed, dt, kGroundPuffPeriod);
  for (uint64_t i = 0; i < puffs; ++i) {
    if (flame_puffs) {
      SpawnGroundFlamePuff(position, color, radius, rise, kGroundFlameLife, prewarm_age);
    } else {
      SpawnGroundSmokePuff(position, color, radius, rise, kGroundSmokeLife, prewarm_age);
    }
  }
  return !ended;
}

void CGroundFire::RunAhead(int steps, double lifetime) {
  constexpr double kStep = 1.0 / 60.0;
  for (int i = 0; i < steps; ++i) {
    // The clock moves first because Update counts the ticks in the step that ends at `elapsed`.
    elapsed += kStep;
    // Earlier puffs start older: over 36 steps with a life of 0.6 s the ages run from 0.6 down to
    // 1/60 s. More steps than 60 times the life would make them negative.
    prewarm_age = static_cast<float>(lifetime - i / 60.0);
    Update(kStep);
  }
  // Without this reset, puffs spawned in later updates would also start partly aged.
  prewarm_age = 0.0f;
}

namespace {

CEffect* GroundFlameArm(const SEffectRequest& request) {
  const float s = request.scale;
  auto* fire = new CGroundFire(request.position, 0xA0C85032, true, s, 4.0f * s);
  // Steps and life must match, here 36 / 60 = 0.6 s, so that the run covers just one puff life.
  fire->RunAhead(36, kGroundFlameLife);
  return fire;
}

CEffect* GroundSmokeArm(const SEffectRequest& request) {
  const float s = request.scale;
  // At scale 1 the rise is 27, so the smoke climbs about 11 to 18 units.
  auto* fire = new CGroundFire(request.position, 0xA0A0A0A0, false, s, 12.0f * s + 15.0f);
  fire->RunAhead(180, kGroundSmokeLife);
  return fire;
}

constexpr library_arm_t kGroundFireArms[] = {
    {282, GroundFlameArm},
    {283, GroundSmokeArm},
};

}  // namespace

bool RegisterGroundFireArms(CEffectArmTable& arms) { return RegisterArmList(arms, kGroundFireArms); }

}  // namespace efEffect
