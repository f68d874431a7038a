/*
 * Connects effect ids to the functions that play impact effects. An arm takes the position, and
 * where it matters the scale, id or parameters, from the request, starts its effects and sounds,
 * and returns null because it hands no single effect back. Arms that differ only in a flag or a
 * count are templates, instantiated once per variant in the table at the end.
 * RegisterImpactFieldArms passes that table to the arm list code, so an arm is reachable only
 * through its row there.
 */
#include "effect/library/crush/impact_field_arms.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "effect/dispatch/arm_values.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/crush/crush_dust.h"
#include "effect/library/crush/crush_fields.h"
#include "effect/library/crush/crush_storm.h"
#include "effect/library/bursts/energy_bursts.h"
#include "effect/library/hits/fatal_hit.h"
#include "effect/library/ice/ice_crystal_field.h"
#include "effect/library/bombs/lime_bomb.h"
#include "effect/library/rotating/rotate_hits.h"
#include "effect/library/common/sound_chord.h"
#include "effect/library/thunder/thunder_field.h"
#include "effect/lightning/thunder_ball.h"

namespace efEffect {
namespace {

CEffect* RedFatalHitArm(const SEffectRequest& request) {
  PlayFatalHit(request.position, 0xC8C83232, request.scale);
  return nullptr;
}

// The size has a fixed part, so it does not shrink to nothing with the scale: s = 0 gives 7 and s
// = 10 gives 18. The sounds belong here because two arms share this start.
void StartThunderBall(const D3DXVECTOR3& position, float s) {
  CThunderBall::Create(position, 1.1f * s + 7.0f, 0.7f, true, 0.5);
  PlaySoundChord({"ef153", "ef098"});
}

CEffect* ThunderBallArm(const SEffectRequest& request) {
  StartThunderBall(request.position, request.scale);
  return nullptr;
}

// Combines the fatal hit, in another colour than RedFatalHitArm uses, with the whole thunder ball
// start, including its sounds.
CEffect* ThunderFatalHitArm(const SEffectRequest& request) {
  PlayFatalHit(request.position, 0xC8969632, request.scale);
  StartThunderBall(request.position, request.scale);
  return nullptr;
}

CEffect* RockSmashArm(const SEffectRequest& request) {
  PlayRockSmash(request.position, request.scale);
  return nullptr;
}

// The energy burst over a dust diamond, its rotating hit and sounds 0.2 s late.
template <bool Grand>
CEffect* CrushBurstArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  // The burst has a fixed size of 7 and starts at once. The request's scale reaches only the grid
  // and the rotating hit below.
  if (Grand) {
    PlayGrandEnergyBurst(p, 7.0f, false);
  } else {
    PlayEnergyBurst(p, false, 7.0f, false);
  }
  SpawnCrushGrid(p, Grand ? 4 : 3, s, 0.2);
  // The -0.2 has to match the 0.2 given to the grid and the chords. If one is changed alone, the
  // hit, the dust and the sounds drift apart.
  std::make_unique<CRotateHit>(p, 0xC8C85032, 0.3, 1.2f * s).release()->elapsed = -0.2;
  PlaySoundChord({"ef060", "ef061", "ef073", "ef810"}, 0.2);
  if (Grand) PlaySoundChord({"ef803", "ef806"}, 0.2);
  return nullptr;
}

CEffect* DustPairArm(const SEffectRequest& request) {
  // Two puffs on the same spot, the second 0.02 s after the first. Their sizes are fixed, so the
  // request's scale has no effect here.
  for (int i = 0; i < 2; ++i) SpawnCrushDust(request.position, false, 3.0f, 6.0f, false, 0.3, -0.02 * i);
  return nullptr;
}

CEffect* CrushCrossArm(const SEffectRequest& request) {
  PlayCrushCross(request.position, request.scale, 0.0);
  // PlayCrushCross is silent, unlike the two diamond functions, so the arm adds the chord itself.
  // It is the same chord that PlayCrushDiamond plays.
  PlaySoundChord({"ef073", "ef810", "ef803", "ef806"});
  return nullptr;
}

CEffect* CrushDiamondArm(const SEffectRequest& request) {
  PlayCrushDiamond(request.position, request.scale);
  return nullptr;
}

CEffect* CrushWideDiamondArm(const SEffectRequest& request) {
  PlayCrushWideDiamond(request.position, request.scale);
  return nullptr;
}

// The storm takes no scale, so the one in the request is dropped.
CEffect* CrushStormArm(const SEffectRequest& request) {
  PlayCrushStorm(request.position);
  return nullptr;
}

CEffect* EnergyBurstArm(const SEffectRequest& request) {
  // The size goes through ScaleForZero together with the id, as in the grand and inverted arms
  // below, instead of being the raw request scale.
  PlayEnergyBurst(request.position, false, ScaleForZero(request.id, request.scale), false);
  return nullptr;
}

template <bool Upright>
CEffect* GrandEnergyBurstArm(const SEffectRequest& request) {
  PlayGrandEnergyBurst(request.position, ScaleForZero(request.id, request.scale), Upright);
  return nullptr;
}

CEffect* InvertedEnergyBurstArm(const SEffectRequest& request) {
  PlayInvertedEnergyBurst(request.position, ScaleForZero(request.id, request.scale));
  return nullptr;
}

template <bool Hard>
CEffect* BlueSlashFlurryArm(const SEffectRequest& request) {
  PlayBlueSlashFlurry(request.position, Hard, request.scale);
  return nullptr;
}

CEffect* CrushStrikeArm(const SEffectRequest& request) {
  PlayCrushStrike(request.position, request.scale);
  return nullptr;
}

CEffect* ThunderStrikeArm(const SEffectRequest& request) {
  // Count, size and shape are constants here. AskedThunderStrikeArm calls the same function with
  // values from the request.
  PlayThunderStrike(request.position, 3, 1.6f, true);
  return nullptr;
}

CEffect* ThunderStrikeHeavyArm(const SEffectRequest& request) {
  PlayThunderStrikeHeavy(request.position, 3, 2.0f, true);
  return nullptr;
}

// The count and shape come with the request.
template <bool Heavy>
CEffect* AskedThunderStrikeArm(const SEffectRequest& request) {
  const int32_t count = WholeParam(request.param1);
  // Whatever compares unequal to 0 selects the diamond, negative and fractional values included.
  const bool diamond = request.param2.AsFloat() != 0.0f;
  if (Heavy) {
    PlayThunderStrikeHeavy(request.position, count, request.scale, diamond);
  } else {
    PlayThunderStrike(request.position, count, request.scale, diamond);
  }
  return nullptr;
}

template <int32_t Count>
CEffect* BlueThunderDiamondArm(const SEffectRequest& request) {
  // The braces fill the field description by position, so their order must follow the order of its
  // members. Only Count differs between ids 412 and 413.
  PlayThunderField(request.position, {Count, 1.6f, true, true, 0.5f, 5.0f, false, 0.0});
  PlaySoundChord({"ef153", "ef931"});
  // The larger field, id 413, gets two more sounds on top of the shared chord.
  if (Count == 4) {
    PlayEffectSound("ef930b", 95);
    PlayEffectSound("ef803", 100);
  }
  return nullptr;
}

// Shared by the single cluster and the ring. It is constant, so the ring changes a copy.
constexpr ice_field_t kCrystalCluster = {0.6f, 0.9f, 0.0f, 1.0f, 4.0f, 0.0};

CEffect* IceCrystalFieldArm(const SEffectRequest& request) {
  PlayIceCrystalField(request.position, kCrystalCluster);
  return nullptr;
}

// The cluster ringed by eight small ones 10 units out.
CEffect* IceCrystalRingArm(const SEffectRequest& request) {
  PlayIceCrystalField(request.position, kCrystalCluster);
  ice_field_t small = kCrystalCluster;
  small.size = 0.3f;
  for (int i = 0; i < 8; ++i) {
    // Steps of 45 degrees: i = 0 lies at (10, 0), i = 1 at about (7.07, 7.07) and i = 2 at (0, 10)
    // in x and z from the centre.
    const float angle = static_cast<float>(i) * 3.1415927f / 4.0f;
    PlayIceCrystalField(request.position + D3DXVECTOR3(10.0f * std::cos(angle), 0.0f, 10.0f * std::sin(angle)), small);
  }
  PlaySoundChord({"ef806", "ef803"});
  // The second chord comes 0.8 s after the first and repeats both of its sounds.
  PlaySoundChord({"ef095", "ef376", "ef806", "ef803"}, 0.8);
  return nullptr;
}

CEffect* IceCrystalTowerArm(const SEffectRequest& request) {
  PlayIceCrystalTower(request.position, 1.0f, 0.0);
  return nullptr;
}

CEffect* LimeBombArm(const SEffectRequest& request) {
  LaunchLimeBomb(request.position);
  return nullptr;
}

// Pairs each id with its arm. One arm may serve several ids: 55 and 381 both play the rock smash,
// 56 and 380 the wide diamond. An id added or removed here should also be changed in the header's
// list.
constexpr library_arm_t kImpactFieldArms[] = {
    {36, ThunderBallArm},
    {48, IceCrystalFieldArm},
    {50, IceCrystalTowerArm},
    {51, ThunderStrikeArm},
    {52, AskedThunderStrikeArm<false>},
    {53, ThunderStrikeHeavyArm},
    {54, AskedThunderStrikeArm<true>},
    {55, RockSmashArm},
    {56, CrushWideDiamondArm},
    {87, EnergyBurstArm},
    {88, CrushStormArm},
    {211, LimeBombArm},
    {330, RedFatalHitArm},
    {380, CrushWideDiamondArm},
    {381, RockSmashArm},
    {387, GrandEnergyBurstArm<false>},
    {394, ThunderFatalHitArm},
    {410, CrushCrossArm},
    {411, CrushDiamondArm},
    {412, BlueThunderDiamondArm<2>},
    {413, BlueThunderDiamondArm<4>},
    {414, IceCrystalRingArm},
    {456, CrushBurstArm<false>},
    {457, CrushBurstArm<true>},
    {492, BlueSlashFlurryArm<false>},
    {545, DustPairArm},
    {566, BlueSlashFlurryArm<true>},
    {602, InvertedEnergyBurstArm},
    {632, GrandEnergyBurstArm<true>},
    {721, CrushStrikeArm},
};

}  // namespace

bool RegisterImpactFieldArms(CEffectArmTable& arms) { return RegisterArmList(arms, kImpactFieldArms); }

}  // namespace efEffect
