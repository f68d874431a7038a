/*
 * Turns numbered effect requests into calls on the skill spawners. An arm takes the position,
 * scale and, where the skill has a heading, direction.x from the request, starts its effects and
 * returns null, so a caller gets no handle to them. The table at the end ties ids to arms, and the
 * registration function passes that table to the arm table it is given. Nothing is kept here
 * between requests.
 */
#include "effect/library/character_skills/skill_strike_arms.h"

#include <cmath>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/fire/ground_fire.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/character_skills/knife_skill_04.h"
#include "effect/library/character_skills/rising_light_burst.h"
#include "effect/library/character_skills/stone_thrust.h"
#include "effect/library/character_skills/sword_skill_04.h"
#include "effect/library/character_skills/sword_skill_05.h"
#include "effect/library/thrusts/thrust3_strikes.h"

namespace efEffect {
namespace {

// The request's scale is ignored here and 15 used instead; direction.x is an angle in radians.
CEffect* FixedStoneThrustArm(const SEffectRequest& request) {
  SpawnStoneThrust(request.position, 15.0f, request.direction.x);
  return nullptr;
}

CEffect* StoneThrustArm(const SEffectRequest& request) {
  SpawnStoneThrust(request.position, request.scale, request.direction.x);
  return nullptr;
}

CEffect* SwordSkill04Arm(const SEffectRequest& request) {
  LaunchSwordSkill04(request.position, request.scale);
  return nullptr;
}

CEffect* SwordSkill05Arm(const SEffectRequest& request) {
  SpawnSwordSkill05(request.position, request.scale);
  return nullptr;
}

CEffect* LoudSwordSkill05Arm(const SEffectRequest& request) {
  SpawnSwordSkill05(request.position, request.scale);
  // This adds to the sounds SpawnSwordSkill05 plays itself.
  PlayEffectSound("ef077", 100);
  return nullptr;
}

// A red smoke cloud welling up around the point over a second, two spark balls and the rotating
// sword skill.
CEffect* SmokeSwordSkill05Arm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  for (int k = 0; k < 100; ++k) {
    // A draw of 0 gives r = 0.32 * s and a draw of 1 gives 0.4 * s.
    const float r = (0.4f + 0.1f * DrawAmount()) * 0.8f * s;
    const float angle = kFullTurn * DrawBelowOne();
    // Draws from 0 to 1 keep a puff in the outer half of r, so the middle stays open.
    const float reach = r * (0.5f + 0.5f * DrawAmount());
    const D3DXVECTOR3 at = p + D3DXVECTOR3(reach * std::cos(angle), 0.0f, reach * std::sin(angle));
    // The last argument steps from 0 to -0.99, which staggers the hundred puffs across the second.
    SpawnGroundSmokePuff(at, 0x64C83232, r / 3.0f, 2.0f * s, 0.4, -0.01 * k);
  }
  SpawnRadialSparkBurst(p, 0, 2.0f * s);
  SpawnRadialSparkBurst(p, 0xC83232, s);
  SpawnSwordSkill05(p, s);
  PlayEffectSound("ef077", 100);
  return nullptr;
}

CEffect* ThunderSwordArm(const SEffectRequest& request) {
  SpawnThunderSword(request.position, request.scale);
  return nullptr;
}

CEffect* RisingLightBurstArm(const SEffectRequest& request) {
  SpawnRisingLightBurst(request.position, request.scale);
  return nullptr;
}

CEffect* KnifeSkill04Arm(const SEffectRequest& request) {
  SpawnKnifeSkill04(request.position, request.scale, request.direction.x);
  return nullptr;
}

// Ids 188 and 258 share one arm, as do 253 and 254, so changing either arm changes two ids.
constexpr library_arm_t kSkillStrikeArms[] = {
    {62, FixedStoneThrustArm},  {188, RisingLightBurstArm}, {192, StoneThrustArm},  {197, SwordSkill04Arm},
    {198, LoudSwordSkill05Arm}, {202, ThunderSwordArm},     {206, KnifeSkill04Arm}, {253, SwordSkill05Arm},
    {254, SwordSkill05Arm},     {255, SmokeSwordSkill05Arm}, {258, RisingLightBurstArm},
};

}  // namespace

bool RegisterSkillStrikeArms(CEffectArmTable& arms) { return RegisterArmList(arms, kSkillStrikeArms); }

}  // namespace efEffect
