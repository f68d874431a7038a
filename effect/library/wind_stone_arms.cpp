/*
 * Lists the ids of the tornadoes and the wind sonic with the functions that start them, and
 * registers that list with the arm table.
 */
#include "effect/library/wind_stone_arms.h"

#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/arm_list.h"
#include "effect/library/tornadoes.h"
#include "effect/library/wind_sonic.h"

namespace efEffect {
namespace {

CEffect* TornadoArm(const SEffectRequest& request) {
  new CTornado(request.position, 10.8f, 36.0f);
  return nullptr;
}

// Only one argument follows the scale: a scale of 2 passes 4.5.
CEffect* MovingTornadoArm(const SEffectRequest& request) {
  new CMoveTornado(request.position, 0.0f, 2.25f * request.scale, 5.0, request.start);
  return nullptr;
}

CEffect* WindSonicArm(const SEffectRequest& request) {
  LaunchWindSonic(request);
  return nullptr;
}

CEffect* WindSonicSwirlArm(const SEffectRequest& request) {
  LaunchWindSonicSwirl(request);
  return nullptr;
}

// Ids 57 and 339 share one function, and so do 58 and 340, so a change to either function reaches
// both.
constexpr library_arm_t kWindStoneArms[] = {
    {57, WindSonicArm},
    {58, WindSonicSwirlArm},
    {59, TornadoArm},
    {339, WindSonicArm},
    {340, WindSonicSwirlArm},
    {341, MovingTornadoArm},
};

}  // namespace

bool RegisterWindStoneArms(CEffectArmTable& arms) { return RegisterArmList(arms, kWindStoneArms); }

}  // namespace efEffect
