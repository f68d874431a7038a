/*
 * Connects effect ids to the knife launchers. An arm unpacks the position, scale and sometimes an
 * angle from the request, calls its launcher and returns nullptr, since the effects it starts are
 * not handed back. Most of the look and sound is decided in the launchers; a few arms fix a colour
 * or size or add a sound or further effects of their own.
 */
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/character_skills/knife_skill.h"

namespace efEffect {
namespace {

CEffect* KnifeSlashArm(const SEffectRequest& request) {
  SpawnKnifeSlash(request.position, 0xC8643296, request.scale);
  return nullptr;
}

CEffect* KnifeSlashRedArm(const SEffectRequest& request) {
  SpawnKnifeSlashRed(request.position, request.scale);
  return nullptr;
}

// The request's scale is not read: this strike is always of size 7.
CEffect* KnifeStrikeFixedArm(const SEffectRequest& request) {
  SpawnKnifeStrike(request.position, 0xC86464C8, 7.0f, 0.0f);
  // Played on top of the four sounds the strike has already started.
  PlayEffectSound("sb022", 100);
  return nullptr;
}

CEffect* KnifeStrikeAtArm(const SEffectRequest& request) {
  // param1 is read as an angle in degrees. Of direction.x only the sign matters: a negative value
  // mirrors the angle, and 0 or more leaves it.
  SpawnKnifeStrikeAt(request.position, request.scale, request.param1.AsFloat(), request.direction.x);
  return nullptr;
}

CEffect* KnifeStrikeAtOrangeArm(const SEffectRequest& request) {
  SpawnKnifeStrikeAtOrange(request.position, request.scale, request.param1.AsFloat(), request.direction.x);
  return nullptr;
}

CEffect* KnifeFlurryArm(const SEffectRequest& request) {
  SpawnKnifeFlurry(request.position, request.scale);
  return nullptr;
}

CEffect* KnifeFlurryLinesArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  SpawnKnifeFlurry(p, s);
  // A larger ring than the flurry's own, 4 times the scale against 2.6, and on layer 6 instead of
  // 5.
  SpawnBillboard("circle_04", p, 0.4, 4.0f * s, 0xA0F0F0F0, 6);
  std::make_unique<CConcentrate>(&p, 0xA0000000, 2, 0.15, 0.005, 8.0f * s, 0.2f).release();
  return nullptr;
}

CEffect* KnifeFlurryBurstArm(const SEffectRequest& request) {
  SpawnKnifeFlurryBurst(request.position, request.scale);
  return nullptr;
}

CEffect* KnifeFlurryWideArm(const SEffectRequest& request) {
  SpawnKnifeFlurryWide(request.position, request.scale);
  return nullptr;
}

CEffect* KnifeBurstRoundsArm(const SEffectRequest& request) {
  SpawnKnifeBurstRounds(request.position, request.scale);
  return nullptr;
}

// Several ids share an arm: 203, 250 and 303 the blue slash, 204, 251 and 304 the angled strike,
// 159, 243 and 376 the flurry. A change to one of these arms shows under all its ids.
constexpr library_arm_t kKnifeSkillArms[] = {
    {65, KnifeStrikeFixedArm},  {157, KnifeSlashArm},         {159, KnifeFlurryArm},
    {203, KnifeSlashRedArm},    {204, KnifeStrikeAtArm},      {243, KnifeFlurryArm},
    {250, KnifeSlashRedArm},    {251, KnifeStrikeAtArm},      {303, KnifeSlashRedArm},
    {304, KnifeStrikeAtArm},    {376, KnifeFlurryArm},        {398, KnifeFlurryLinesArm},
    {435, KnifeFlurryWideArm},  {654, KnifeBurstRoundsArm},   {720, KnifeStrikeAtOrangeArm},
    {723, KnifeFlurryBurstArm},
};

}  // namespace

bool RegisterKnifeSkillArms(CEffectArmTable& arms) { return RegisterArmList(arms, kKnifeSkillArms); }

}  // namespace efEffect
