/*
 * Maps three effect ids to arrow launches through one template that differs in kind, size and arc.
 * Each request becomes a projectile that runs by itself, and the caller gets null instead of a
 * handle.
 */
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/arm_list.h"
#include "effect/library/arrows/projectile.h"

namespace efEffect {
namespace {

// The first value is the flight time, the second the height of the arc over the
// midpoint.
template <projectile_kind_t Kind, int SizeTenths, bool Arched>
CEffect* ProjectileArm(const SEffectRequest& request) {
  const float rise = Arched ? request.param2.AsFloat() : 0.0f;
  // Without a rise the apex is the midpoint, which makes both path curves straight and the speed
  // even.
  const D3DXVECTOR3 apex = (request.position + request.target) / 2.0f + D3DXVECTOR3(0.0f, rise, 0.0f);
  const float size = static_cast<float>(SizeTenths) / 10.0f * request.scale;
  new CProjectile(Kind, request.position, apex, request.target, size, request.param1.AsFloat());
  return nullptr;
}

// Sizes are in tenths, so 15 means 1.5 x scale; the glowing arrow's constructor raises that to
// 2.25.
constexpr library_arm_t kProjectileArms[] = {
    {19, ProjectileArm<projectile_kind_t::plain, 10, true>, arm_reads_t::finite_times},
    {68, ProjectileArm<projectile_kind_t::glowing, 15, false>, arm_reads_t::finite_times},
    {73, ProjectileArm<projectile_kind_t::impact, 15, true>, arm_reads_t::finite_times},
};

}  // namespace

bool RegisterProjectileArms(CEffectArmTable& arms) { return RegisterArmList(arms, kProjectileArms); }

}  // namespace efEffect
