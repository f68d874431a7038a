/*
 * Each arm unpacks a request into the arguments of one launcher and returns nullptr, because the
 * launchers hand no effect back. RegisterLightLaunchArms enters the id table into the caller's arm
 * table.
 */
#include "effect/library/bursts/light_launch_arms.h"

#include "effect/dispatch/arm_values.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/arm_list.h"
#include "effect/library/bursts/shikigami_notes.h"
#include "effect/library/bursts/tube_burst.h"

namespace efEffect {
namespace {

CEffect* SmokePuffArm(const SEffectRequest& request) {
  SpawnSmokePuff(request.position, request.scale);
  return nullptr;
}

CEffect* WhiteSmokeArm(const SEffectRequest& request) {
  SpawnWhiteSmokeEmitter(request.position, request.scale);
  return nullptr;
}

// The note's cell is the whole part of `param1`; a negative one (or none) is picked at random.
CEffect* MusicNoteArm(const SEffectRequest& request) {
  // The sign has to survive the conversion, since SpawnMusicNoteNear makes the random pick when it
  // sees a negative index.
  SpawnMusicNoteNear(request.position, request.scale, WholeParam(request.param1));
  return nullptr;
}

CEffect* TubeBurstArm(const SEffectRequest& request) {
  LaunchTubeBurst(request.position, request.scale);
  return nullptr;
}

CEffect* ShikigamiArm(const SEffectRequest& request) {
  SpawnShikigami(request.position, request.scale);
  return nullptr;
}

// Ids are tied to arms here alone, so a new launch needs an adapter above and a row in this table.
constexpr library_arm_t kLightLaunchArms[] = {
    {2, SmokePuffArm}, {3, WhiteSmokeArm}, {616, MusicNoteArm}, {713, TubeBurstArm}, {718, ShikigamiArm},
};

}  // namespace

bool RegisterLightLaunchArms(CEffectArmTable& arms) { return RegisterArmList(arms, kLightLaunchArms); }

}  // namespace efEffect
