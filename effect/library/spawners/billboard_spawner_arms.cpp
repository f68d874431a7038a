/*
 * Two arms that turn a request into particles and sounds. The spawners register what they make, so
 * an arm uses a returned pointer just to push a start back, and then hands null to its caller.
 */
#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/billboard/billboard.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/model/effect_model.h"

namespace efEffect {
namespace {

// Eight camera-facing rings, one every 0.07 s.
CEffect* RingBurstArm(const SEffectRequest& request) {
  for (int k = 0; k < 8; ++k) {
    CEffectModel* ring = SpawnCylinderWaveNoZ(request.position, 0x3C6464C8, 3.0f * request.scale, 0x4664FA14, 1.0f, 0.7);
    // A negative clock is the start delay: the last ring begins 0.49 s late and, living 0.7 s, is
    // over at about 1.19 s.
    if (ring != nullptr) ring->elapsed = -0.07 * k;
  }
  PlayArmSound(request.id, "ef70z2");
  PlayArmSound(request.id, "ef933");
  return nullptr;
}

// A fan of white sparks under two quick glows.
CEffect* SparkGlowArm(const SEffectRequest& request) {
  const float s = request.scale;
  SpawnHitSparks(request.position, 0xC8FFFFFF, 0.6f * s, 12, 1.0f, 0.8, 0.0);
  PlayArmSound(request.id, "sc015");
  SpawnBillboard("circle_30", request.position, 0.32, 1.8f * s, 0x64FFFFFF, 5);
  if (CBillboard* second = SpawnBillboard("circle_30", request.position, 0.32, 1.8f * s, 0x64FFFFFF, 5)) {
    second->elapsed = -0.04;
  }
  return nullptr;
}

}  // namespace

bool RegisterBillboardSpawnerArms(CEffectArmTable& arms) {
  const bool rings = arms.Register(320, RingBurstArm);
  // Register stands left of && so that a failed first registration cannot skip the second one.
  return arms.Register(373, SparkGlowArm) && rings;
}

}  // namespace efEffect
