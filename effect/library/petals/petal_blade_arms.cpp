/*
 * Turns requests into petal and blade effects: each arm reads the position, and where needed the
 * scale and first value, then calls the matching play function with fixed sizes and delays. The
 * arms return null because the pieces are started on their own and no single effect stands for the
 * whole.
 */
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/petals/petal_blades.h"
#include "effect/library/spawners/smoke_emitters.h"

namespace efEffect {
namespace {

CEffect* PetalRingArm(const SEffectRequest& request) {
  PlayPetalBladeRing(request.position);
  return nullptr;
}

CEffect* MapleStrikeArm(const SEffectRequest& request) {
  PlayMapleStrike(request.position, 5.0f);
  PlayEffectSound("sb023", 100);
  return nullptr;
}

CEffect* MapleColumnArm(const SEffectRequest& request) {
  for (int i = 0; i < 4; ++i) {
    // Bursts of size 4 climb from height 0 to 2.4 while their delays grow from 0 to 0.3 s.
    SpawnMapleBurst(request.position + D3DXVECTOR3(0.0f, 0.8f * i, 0.0f), 4.0f, 0.1 * i);
  }
  new CSmokeBall(request.position, 1.5);
  return nullptr;
}

// The scale is the circle's radius, the first value the balls' size.
CEffect* BallScatterArm(const SEffectRequest& request) {
  PlayBallScatter(request.position, request.scale, request.param1.AsFloat());
  return nullptr;
}

CEffect* SlashFlurryArm(const SEffectRequest& request) {
  for (int i = 0; i < 9; ++i) {
    const D3DXVECTOR3 w = RandomUnitVector();
    const float angle = DrawAmount() * 360.0f;
    // A mirror of 0 leaves the random angle as drawn. The ninth streak starts at 1.2 s, and its
    // flashes follow 0.1 s later.
    PlaySlashStreak(request.position + 1.2f * w, 8.0f, angle, 0.0f, 6.0f, 0.15 * i);
  }
  return nullptr;
}

constexpr library_arm_t kPetalBladeArms[] = {
    {589, PetalRingArm}, {592, MapleStrikeArm}, {594, MapleColumnArm}, {596, BallScatterArm}, {597, SlashFlurryArm},
};

}  // namespace

bool RegisterPetalBladeArms(CEffectArmTable& arms) { return RegisterArmList(arms, kPetalBladeArms); }

}  // namespace efEffect
