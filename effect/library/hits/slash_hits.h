#pragma once
// The slash hits: shock rings, smoke and a fan of white streaks tilted by the facing, the steep
// form without smoke, and the thunder upper hit that fans lightning above a slash hit.
namespace efEffect {

struct SEffectRequest;

void LaunchSlashHit(const SEffectRequest& request);
void LaunchSlashHitSteep(const SEffectRequest& request);
// param1 is the height of the vertical bolts, param2 the delay of the flash and the bolts.
void LaunchThunderUpperHit(const SEffectRequest& request);

}  // namespace efEffect
