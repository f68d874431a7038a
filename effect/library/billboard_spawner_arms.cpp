/*
 * Answers request id 320 with a staggered burst of rings and two sounds, returning null because
 * there is no single effect to hold.
 */
#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/billboard_spawners.h"
#include "effect/model/effect_model.h"

namespace efEffect {
namespace {

// Eight camera-facing rings, one every 0.07 s.
CEffect* RingBurstArm(const SEffectRequest& request) {
  for (int k = 0; k < 8; ++k) {
    CEffectModel* ring = SpawnCylinderWaveNoZ(request.position, 0x3C6464C8, 3.0f * request.scale, 0x4664FA14, 1.0f, 0.7);
    // Negative elapsed time delays each ring: the first starts at once, the last after 0.49 s.
    if (ring != nullptr) ring->elapsed = -0.07 * k;
  }
  PlayArmSound(request.id, "ef70z2");
  PlayArmSound(request.id, "ef933");
  return nullptr;
}

}  // namespace

bool RegisterBillboardSpawnerArms(CEffectArmTable& arms) { return arms.Register(320, RingBurstArm); }

}  // namespace efEffect
