/*
 * Connects effect ids to the functions that play trap effects. Each arm unpacks a request, calls
 * its spawner and returns null when the particles run by themselves, or returns the effect object
 * when the caller gets something to control. The table pairs ids with arms, and RegisterTrapArms
 * hands it to the dispatcher's table.
 */
#include "effect/library/trap/trap_arms.h"

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/trap/ring_columns.h"
#include "effect/library/trap/set_trap.h"
#include "effect/library/trap/web_bursts.h"

namespace efEffect {
namespace {

// A single column with one streak per step.
CEffect* SlimRingColumnArm(const SEffectRequest& request) {
  const float s = request.scale;
  // The 9.0 matches the fixed column height in ring_columns.cpp, which is private to that file;
  // change both together or this column will differ from the others.
  SpawnRingStack(request.position, "s_ring0", s, 9.0f);
  for (int i = 0; i < 10; ++i) SpawnRisingStreak(request.position, s, 9.0f, s / 6.0f, 0.05 * i);
  PlayEffectSound("ef805", 100);
  PlayEffectSound("ef071", 100);
  PlayEffectSound("ef108", 100);
  return nullptr;
}

CEffect* RingColumnArm(const SEffectRequest& request) {
  SpawnRingColumn(request.position, request.scale);
  return nullptr;
}

CEffect* RingColumnClusterArm(const SEffectRequest& request) {
  SpawnRingColumnCluster(request.position, request.scale);
  return nullptr;
}

// The trap lists itself on construction; the returned pointer lets the caller start its fade
// through SetAlive, without which it stays.
CEffect* SetTrapArm(const SEffectRequest& request) { return new CSetTrap(request.position, request.scale); }

CEffect* SpiderwebBurstArm(const SEffectRequest& request) {
  SpawnSpiderwebBurst(request.position, request.scale);
  return nullptr;
}

// The first parameter is read as a float and widened to the double the spawner takes.
CEffect* SwirlSparkFountainArm(const SEffectRequest& request) {
  SpawnSwirlSparkFountain(request.position, request.scale, static_cast<double>(request.param1.AsFloat()));
  return nullptr;
}

// Several ids share an arm: 235, 247 and 262 play the single column, 236, 263 and 377 the cluster.
// Changing one of these arms changes all its ids.
constexpr library_arm_t kTrapArms[] = {
    {234, SlimRingColumnArm},    {235, RingColumnArm},        {236, RingColumnClusterArm},
    {247, RingColumnArm},        {262, RingColumnArm},        {263, RingColumnClusterArm},
    {278, SetTrapArm},           {279, SpiderwebBurstArm},    {280, SwirlSparkFountainArm},
    {377, RingColumnClusterArm},
};

}  // namespace

bool RegisterTrapArms(CEffectArmTable& arms) { return RegisterArmList(arms, kTrapArms); }

}  // namespace efEffect
