/*
 * Connects numeric effect ids to small functions that read a request and start the matching
 * effect. The table at the end pairs ids with functions, and registration hands the whole list to
 * the arm table. An arm returns the effect only if the requester is to hold on to it; here one arm
 * does so, and the others return null after starting theirs.
 */
#include "effect/library/wind/wind_stone_arms.h"

#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/arm_list.h"
#include "effect/library/hits/critical_hit.h"
#include "effect/library/crush/crush.h"
#include "effect/library/crush/crush_dust.h"
#include "effect/library/crush/crush_fields.h"
#include "effect/library/fire/special_fire.h"
#include "effect/library/crush/stone_impact.h"
#include "effect/library/wind/tornadoes.h"
#include "effect/library/wind/wind_sonic.h"
#include "effect/resources/effect_model.h"

namespace efEffect {
namespace {

// Uses fixed dimensions, so the scale of the request has no influence; only its position is read.
CEffect* TornadoArm(const SEffectRequest& request) {
  new CTornado(request.position, 10.8f, 36.0f);
  return nullptr;
}

// The scale enters one argument as 2.25 times its value, so a scale of 2 passes 4.5. The start
// value of the request is handed on unchanged.
CEffect* MovingTornadoArm(const SEffectRequest& request) {
  new CMoveTornado(request.position, 0.0f, 2.25f * request.scale, 5.0, request.start);
  return nullptr;
}

// The launcher returns nothing, so this wrapper supplies the null result that the table's function
// type needs.
CEffect* WindSonicArm(const SEffectRequest& request) {
  LaunchWindSonic(request);
  return nullptr;
}

CEffect* WindSonicSwirlArm(const SEffectRequest& request) {
  LaunchWindSonicSwirl(request);
  return nullptr;
}

// A dust puff, then the rock "crush_break" pushed up through it.
CEffect* CrushArm(const SEffectRequest& request) {
  const float s = request.scale;
  SpawnCrushDust(request.position, true, 0.4f * s, 0.8f * s, false, 0.3, 0.0);
  // The factor 1.25 / 12 makes a scale of 1.2 come out as 0.125. The ground height is the y of the
  // request's own position.
  RaiseGroundCrush(request.position, request.position.y, s * 1.25f / 12.0f);
  PlayArmSound(request.id, "ef060");
  PlayArmSound(request.id, "ef061");
  return nullptr;
}

CEffect* ExplosionBallArm(const SEffectRequest& request) {
  SpawnExplosionBall(request.position, request.scale);
  return nullptr;
}

// Takes its second argument from the request's first parameter, read as a float, and leaves the
// scale unread. A request for this id must therefore fill that parameter with a float.
CEffect* SpecialFireArm(const SEffectRequest& request) {
  new CSpecialFire(request.position, request.param1.AsFloat());
  return nullptr;
}

// Makes the same launch as the held variant but drops the returned pointer, so the requester gets
// nothing to control.
CEffect* SpecialFireAtCameraArm(const SEffectRequest& request) {
  LaunchSpecialFireAtCamera(request);
  return nullptr;
}

// The requester keeps the special fire (listed) that it is handed.
CEffect* HeldSpecialFireAtCameraArm(const SEffectRequest& request) { return LaunchSpecialFireAtCamera(request); }

// The size is fixed at 1 whatever the scale. The blue and red arms use the same two alpha bytes,
// 0x78 and 0xA0, and differ in colour and sounds.
CEffect* BlueCriticalHitArm(const SEffectRequest& request) {
  PlayArmSound(request.id, "ef933");
  new CCriticalHit(request.position, 1.0f, 0x7864B4DC, 0xA06464C8);
  return nullptr;
}

CEffect* RedCriticalHitArm(const SEffectRequest& request) {
  PlayArmSound(request.id, "sb023");
  PlayArmSound(request.id, "sb024");
  new CCriticalHit(request.position, 1.0f, 0x78C83232, 0xA0C83232);
  return nullptr;
}

// Two ids may share a function: 57 and 339 start the same gust, as do 58 and 340. Changing one of
// those functions changes both ids.
constexpr library_arm_t kWindStoneArms[] = {
    {57, WindSonicArm},
    {58, WindSonicSwirlArm},
    {59, TornadoArm},
    {98, HeldSpecialFireAtCameraArm},
    {339, WindSonicArm},
    {340, WindSonicSwirlArm},
    {341, MovingTornadoArm},
    {382, SpecialFireAtCameraArm},
    {409, CrushArm},
    {508, BlueCriticalHitArm},
    {509, RedCriticalHitArm},
    {666, SpecialFireArm},
    {684, ExplosionBallArm},
};

}  // namespace

bool RegisterWindStoneArms(CEffectArmTable& arms) { return RegisterArmList(arms, kWindStoneArms); }

}  // namespace efEffect
