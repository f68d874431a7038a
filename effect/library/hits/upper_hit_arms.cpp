/*
 * Connects effect ids to the upper hits and slash hits. Each table row names an instance of a
 * small template, whose arguments fix the launcher, direction or colour at compile time, so
 * several ids share one body. Only UpperHitArm gives its effect back to the requester; the others
 * launch their parts and return null.
 */
#include "effect/library/hits/upper_hit_arms.h"

#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/hits/composite_hits.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/hits/slash_hits.h"
#include "effect/library/hits/upper_hits.h"

namespace efEffect {
namespace {

using launch_fn = void (*)(const SEffectRequest& request);

// Wraps a launcher that returns nothing in the signature the table needs, with one instance per
// launcher.
template <launch_fn Launch>
CEffect* SlashArm(const SEffectRequest& request) {
  Launch(request);
  return nullptr;
}

// The upper hits are handed back to the requester.
template <bool Rising, bool Orange>
CEffect* UpperHitArm(const SEffectRequest& request) {
  return std::make_unique<CUpperHitEx>(request.position, request.direction.x, request.scale, Rising, Orange)
      .release();
}

template <bool Blue>
CEffect* UpperRingHitArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  const uint32_t ring = Blue ? 0x646464C8 : 0x64C86432;
  SpawnBillboard("circle_11", p, 0.4, 3.0f * s, ring, 5);
  // The same ring again, 0.08 s later; the delay is set only if the billboard was made.
  if (CBillboard* second = SpawnBillboard("circle_11", p, 0.4, 3.0f * s, ring, 5)) DelayParticle(*second, 0.08);
  SpawnBillboard("circle_04", p, 0.4, 6.0f * s, 0x64FFFFFF, 5);
  if (Blue) {
    SpawnBlueFlashSparkHit(p, s, 0.0f);
  } else {
    SpawnRedFlashSparkHit(p, s, 0.0f, 0.0);
  }
  SpawnCircleFlash(p, Blue ? 0xC85A5AE6 : 0xDCC85032, s, 2, 1.0f, 0.0);
  // The effect registers itself through its base constructor, so release only keeps the unique_ptr
  // from deleting it at the end of this statement.
  std::make_unique<CUpperHitEx2>(p, s, Blue).release();
  return nullptr;
}

// Id 151 is the one row whose launcher reads param1 and param2 as a height and a delay, and the
// one marked finite_times.
constexpr library_arm_t kUpperHitArms[] = {
    {130, SlashArm<LaunchSlashHit>},
    {150, SlashArm<LaunchSlashHit>},
    {131, UpperHitArm<true, true>},
    {132, SlashArm<LaunchSlashHitSteep>},
    {133, UpperHitArm<false, true>},
    {151, SlashArm<LaunchThunderUpperHit>, arm_reads_t::finite_times},
    {156, UpperHitArm<false, false>},
    {605, UpperRingHitArm<false>},
    {655, UpperRingHitArm<true>},
};

}  // namespace

bool RegisterUpperHitArms(CEffectArmTable& arms) { return RegisterArmList(arms, kUpperHitArms); }

}  // namespace efEffect
