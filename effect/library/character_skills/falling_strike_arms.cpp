/*
 * Connects three effect ids to a strike and two light column bursts. Each arm passes on values
 * from the request and returns nullptr, and the strike is created and then released to run on its
 * own.
 */
#include <memory>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/arm_list.h"
#include "effect/library/character_skills/ostrelan_strike.h"
#include "effect/library/spawners/ring_trios.h"

namespace efEffect {
namespace {

CEffect* OstrelanStrikeArm(const SEffectRequest& request) {
  std::make_unique<COstrelanStrike>(request.position, request.scale, request.direction.x, "effect\\obj033").release();
  return nullptr;
}

CEffect* LightColumnBurstArm(const SEffectRequest& request) {
  SpawnLightColumnBurst(request.position, request.scale);
  return nullptr;
}

CEffect* RingedLightColumnBurstArm(const SEffectRequest& request) {
  // The same burst as id 180, with a ring trio added at twice the request's scale.
  SpawnLightColumnBurst(request.position, request.scale);
  SpawnRingTrio(request.position, 2.0f * request.scale, 0x64C86432, true);
  return nullptr;
}

constexpr library_arm_t kFallingStrikeArms[] = {
    {180, LightColumnBurstArm},
    {208, OstrelanStrikeArm},
    {222, RingedLightColumnBurstArm},
};

}  // namespace

bool RegisterFallingStrikeArms(CEffectArmTable& arms) { return RegisterArmList(arms, kFallingStrikeArms); }

}  // namespace efEffect
