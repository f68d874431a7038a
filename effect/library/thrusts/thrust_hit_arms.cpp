/*
 * Adapts thrust hit requests to the Launch functions and CHitThrust2, and registers the arms by
 * id. Some arms return the last effect they made and others null, so whether the dispatcher gets a
 * handle depends on the id.
 */
#include "effect/library/thrusts/thrust_hit_arms.h"

#include <cmath>
#include <memory>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/arm_list.h"
#include "effect/library/hits/hit_impact.h"
#include "effect/library/thrusts/thrust_hits.h"
#include "effect/library/thunder/thunder.h"

namespace efEffect {
namespace {

CEffect* StoneHitArm(const SEffectRequest& request) {
  LaunchStoneHit(request);
  return nullptr;
}

CEffect* ThrustHitArm(const SEffectRequest& request) {
  LaunchThrustHit(request);
  return nullptr;
}

CEffect* ThunderThrustHitArm(const SEffectRequest& request) { return LaunchThunderThrustHit(request); }

// Here direction.x is a signed amount along x, not an angle: -1 thrusts towards -x, and 0 gives a
// zero vector, which CHitThrust2 leaves unturned.
CHitThrust2* StreakThrust(const SEffectRequest& request) {
  LaunchStreakBurst(request);
  return std::make_unique<CHitThrust2>(request.position, D3DXVECTOR3(request.direction.x, 0.0f, 0.0f), false,
                                       0.5f * request.scale)
      .release();
}

CEffect* StreakThrustArm(const SEffectRequest& request) { return StreakThrust(request); }

CEffect* IceThrustHitArm(const SEffectRequest& request) { return LaunchIceThrustHit(request); }

// The facing becomes a quarter turn either way for the impact, so f = -1 gives -pi/2. The thrust
// pointer is dropped and the flare is what the caller receives.
CEffect* FireThrustFlareArm(const SEffectRequest& request) {
  const float s = request.scale;
  const float f = request.direction.x;
  SpawnFireHitImpact(request.position, true, s, f * 1.5707964f, 1.0f, 1.4f, 1.5f * s, false, false);
  StreakThrust(request);
  return std::make_unique<CFlareBurst>(request.position, 0.6, request.start, f, s).release();
}

// The facing read as a yaw: 0 thrusts along +z, pi/2 along +x.
template <bool Blue>
CEffect* YawThrustArm(const SEffectRequest& request) {
  const float yaw = request.direction.x;
  D3DXVECTOR3 direction(std::sin(yaw), 0.0f, std::cos(yaw));
  D3DXVec3Normalize(&direction, &direction);
  // Uses the full request scale, where StreakThrust takes half. The constructor has registered the
  // effect, so release only gives up the local ownership.
  std::make_unique<CHitThrust2>(request.position, direction, Blue, request.scale).release();
  return nullptr;
}

constexpr library_arm_t kThrustHitArms[] = {
    {134, StoneHitArm},
    {135, ThrustHitArm},
    {152, ThrustHitArm},
    {136, ThunderThrustHitArm, arm_reads_t::finite_times},
    {153, ThunderThrustHitArm, arm_reads_t::finite_times},
    {137, StreakThrustArm},
    {138, IceThrustHitArm},
    {144, FireThrustFlareArm},
    {575, YawThrustArm<false>},
    {576, YawThrustArm<true>},
};

}  // namespace

bool RegisterThrustHitArms(CEffectArmTable& arms) { return RegisterArmList(arms, kThrustHitArms); }

}  // namespace efEffect
