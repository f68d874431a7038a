/*
 * Connects effect ids to the spinning attack launchers. Each arm forwards the request's position
 * and scale and returns null, so the caller gets no handle to what was spawned.
 * RegisterRotateAttackArms enters the whole table at once.
 */
#include <memory>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/beams/railgun.h"
#include "effect/library/rotating/rotate_attacks.h"

namespace efEffect {
namespace {

CEffect* RotateAttackArm(const SEffectRequest& request) {
  SpawnRotateAttack(request.position, request.scale);
  return nullptr;
}

CEffect* RotateAttackDoubleArm(const SEffectRequest& request) {
  SpawnRotateAttackDouble(request.position, request.scale);
  return nullptr;
}

CEffect* ThunderRotateAttackArm(const SEffectRequest& request) {
  SpawnRotateAttackDouble(request.position, request.scale);
  // Builds on the double attack. The beam's last argument grows with the request and equals 20 at
  // a scale of 14.
  std::make_unique<CThunderBeam>(request.position, 0.0f, true, true, 1.0, 0.35f, 20.0f * request.scale / 14.0f)
      .release();
  for (const char* sound : {"ef146b", "ef153", "ef931", "ef803"}) PlayEffectSound(sound, 100);
  return nullptr;
}

CEffect* RotateBlowArm(const SEffectRequest& request) {
  SpawnRotateBlow(request.position, request.scale);
  return nullptr;
}

// Several ids share an arm: 182 and 240 the single attack, and 205, 256 and 257 the blow. A change
// to one of these arms changes all of its ids.
constexpr library_arm_t kRotateAttackArms[] = {
    {182, RotateAttackArm},        {205, RotateBlowArm}, {240, RotateAttackArm},
    {241, RotateAttackDoubleArm},  {242, ThunderRotateAttackArm}, {256, RotateBlowArm},
    {257, RotateBlowArm},
};

}  // namespace

bool RegisterRotateAttackArms(CEffectArmTable& arms) { return RegisterArmList(arms, kRotateAttackArms); }

}  // namespace efEffect
