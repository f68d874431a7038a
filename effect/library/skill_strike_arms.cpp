/*
 * Connects three effect ids to the stone thrust and knife skill spawners. Each arm unpacks
 * position, size and the x component of the direction, starts the effect and returns null, so the
 * requester gets nothing to steer or delete.
 */
#include "effect/library/skill_strike_arms.h"

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/arm_list.h"
#include "effect/library/knife_skill_04.h"
#include "effect/library/stone_thrust.h"

namespace efEffect {
namespace {

CEffect* FixedStoneThrustArm(const SEffectRequest& request) {
  // The request's scale is ignored here; id 192 is the variant that uses it.
  SpawnStoneThrust(request.position, 15.0f, request.direction.x);
  return nullptr;
}

CEffect* StoneThrustArm(const SEffectRequest& request) {
  SpawnStoneThrust(request.position, request.scale, request.direction.x);
  return nullptr;
}

CEffect* KnifeSkill04Arm(const SEffectRequest& request) {
  SpawnKnifeSkill04(request.position, request.scale, request.direction.x);
  return nullptr;
}

constexpr library_arm_t kSkillStrikeArms[] = {
    {62, FixedStoneThrustArm}, {192, StoneThrustArm}, {206, KnifeSkill04Arm},
};

}  // namespace

bool RegisterSkillStrikeArms(CEffectArmTable& arms) { return RegisterArmList(arms, kSkillStrikeArms); }

}  // namespace efEffect
