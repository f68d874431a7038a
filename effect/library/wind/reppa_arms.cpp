/*
 * Ties effect ids to the wind strikes and to two bursts put together from other library effects.
 * Each arm is a thin adapter that takes points, and where it needs them a scale and a delay, from
 * the request, starts its particles or controllers and returns null whatever it started. The table
 * near the middle maps ids to arms, and RegisterReppaArms hands it to the arm registry.
 */
#include "effect/billboard/primitive.h"
#include "effect/dispatch/arm_values.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/auras/drain.h"
#include "effect/library/character_skills/knife_slash_series.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/petals/petal_showers.h"
#include "effect/library/wind/reppa.h"
#include "effect/library/rotating/rotate_attacks.h"
#include "effect/library/petals/sakura.h"

namespace efEffect {
namespace {

// The first value is the delay: the blades' flight time and the start of what they open.
double StrikeDelay(const SEffectRequest& request) { return request.param1.AsFloat(); }

// A zero scale is resolved through ScaleForZero by request id before the strike sees it, since
// PlayReppaStrike multiplies by the size as given.
CEffect* PaleStrikeArm(const SEffectRequest& request) {
  PlayReppaStrike(request.position, request.target, ScaleForZero(request.id, request.scale), true, false,
                  StrikeDelay(request));
  return nullptr;
}

// The scale goes through raw, because PlayReppaImpact itself turns 0 into 5.
CEffect* ImpactStrikeArm(const SEffectRequest& request) {
  PlayReppaImpact(request.position, request.target, request.scale, true, StrikeDelay(request));
  return nullptr;
}

// The strike size is fixed at 5 and the request's scale is not read. The petals get the same delay
// as the strike, so they start when the blade lands.
CEffect* PetalStrikeArm(const SEffectRequest& request) {
  const double delay = StrikeDelay(request);
  const D3DXVECTOR3& t = request.target;
  PlayReppaStrike(request.position, t, 5.0f, false, false, delay);
  SpawnPetalShower("sakura", t, 0.4f, 0xF0643296, 12.0f, 100, t.y - 5.0f, 5, 0, 1.5, delay);
  return nullptr;
}

// The blade, then purple streams drawn from where it lands back to the caster.
CEffect* DrainStrikeArm(const SEffectRequest& request) {
  const double delay = StrikeDelay(request);
  PlayReppaStrike(request.position, request.target, 5.0f, false, false, delay);
  SpawnDrainStreamsDelayedPurple(request.target, request.position, 1.0f, delay);
  return nullptr;
}

// The blades leave 0.1 s apart and each flies for the full delay: with a delay of 0.5 they land at
// 0.5, 0.6 and 0.7. The burst waits for the delay alone, so it opens with the first landing.
CEffect* TripleBladeArm(const SEffectRequest& request) {
  const float s = ScaleForZero(request.id, request.scale);
  const double delay = StrikeDelay(request);
  new CReppa(request.target, s, delay);
  for (int i = 0; i < 3; ++i) {
    SpawnWindBlade(request.position, request.target, 0.8f * s, 0xC86464C8, delay, 0.1 * i);
    PlayEffectSound("ef907", 100, 0.1 * i);
  }
  return nullptr;
}

// Unlike the strikes, this opens at the request's position rather than its target, and with no
// delay.
CEffect* BurstArm(const SEffectRequest& request) {
  new CReppa(request.position, ScaleForZero(request.id, request.scale), 0.0);
  return nullptr;
}

CEffect* SakuraBurstArm(const SEffectRequest& request) {
  PlaySakuraBurst(request.position);
  return nullptr;
}

CEffect* RedHitFlurryArm(const SEffectRequest& request) {
  PlayRedHitFlurry(request.position);
  return nullptr;
}

// Keep these ids in step with the list beside RegisterReppaArms in the header.
constexpr library_arm_t kReppaArms[] = {
    {63, PaleStrikeArm},
    {64, TripleBladeArm},
    {399, DrainStrikeArm},
    {587, PetalStrikeArm, arm_reads_t::finite_times},
    {588, SakuraBurstArm},
    {625, ImpactStrikeArm},
    {633, BurstArm},
    {722, RedHitFlurryArm},
};

}  // namespace

void PlaySakuraBurst(const D3DXVECTOR3& position) {
  for (int i = 0; i < 2; ++i) {
    if (CPrimitive* ring = SpawnPrimitive("circle_11", position, 0.4, 22.5f, 0x64C86496, nullptr)) {
      DelayParticle(*ring, 0.08 * i);
    }
  }
  SpawnPrimitive("circle_04", position, 0.4, 45.0f, 0x64FFFFFF, nullptr);
  new CRotateBlow(position, false, 0.9, 2.0f, 6.0f);
  // Each shower sits 0.9 higher and starts 0.07 s later than the one before, so the eighth is 6.3
  // up and 0.49 s late. The height passed as center.y - 6 rises with its own shower, not with the
  // base position.
  for (int i = 0; i < 8; ++i) {
    const D3DXVECTOR3 center = position + D3DXVECTOR3(0.0f, 0.9f * i, 0.0f);
    new CSakura("sakura", center, 0.3996f, 0xF0C86496, 14.4f, 40, center.y - 6.0f, 5, false, 1.5, 0.07 * i);
  }
  for (const char* name : {"ef909", "ef933", "ef044", "ef703", "ef061", "ef810"}) PlayEffectSound(name, 100);
  // This sound is also in the list above, so it is heard at once and again 0.3 s later.
  PlayEffectSound("ef810", 100, 0.3);
}

// With 24 slashes 0.03 s apart, the last begins 0.69 s after the first.
void PlayRedHitFlurry(const D3DXVECTOR3& position) {
  SpawnKnifeSlashScatter(position, 24, 8.0f, true, 0xC8C83232, 0.03);
}

bool RegisterReppaArms(CEffectArmTable& arms) { return RegisterArmList(arms, kReppaArms); }

}  // namespace efEffect
