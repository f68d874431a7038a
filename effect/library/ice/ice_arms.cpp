/*
 * Connects effect ids to the launchers of the ice family. The arms share one signature so that a
 * table can hold them; an arm unpacks the fields its launcher needs and either returns the effect,
 * for a requester that goes on using it, or null when the launched parts run on their own.
 * Variants that differ by a constant go through a common helper or a template. Registration hands
 * the whole table over in one call.
 */
#include "effect/library/ice/ice_arms.h"

#include "device/graphics/application/d3d_application.h"
#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/arm_list.h"
#include "effect/library/ice/black_hole.h"
#include "effect/library/ice/blizzard.h"
#include "effect/library/ice/glaciation.h"
#include "effect/library/ice/ice_crystals.h"
#include "effect/library/ice/ice_needle_row.h"
#include "effect/library/ice/ice_needles.h"

namespace efEffect {
namespace {

CEffect* IceNeedleArm(const SEffectRequest& request) { return LaunchIceNeedle(request); }
CEffect* IceSpecialArm(const SEffectRequest& request) { return LaunchIceSpecial(request); }

CEffect* OwnedBlizzardArm(const SEffectRequest& request) {
  for (const char* sound : {"ef077b", "ef117c", "ef121"}) PlayArmSound(request.id, sound);
  const D3DXVECTOR3 at = request.position - D3DXVECTOR3(0.0f, 0.0f, 1.0f);
  // This stream is unlisted, so nothing else holds it and the pointer must reach the requester.
  // The request's scale serves as both size and spread, param1 as the lifetime, and the false for
  // noRing keeps the ring.
  return new CBlizzard(at, false, false, request.param1.AsFloat(), request.start, request.scale, request.scale);
}

CEffect* FrostVortexArm(const SEffectRequest& request) {
  LaunchFrostVortex(request.position, request.scale);
  return nullptr;
}

CEffect* BlizzardArm(const SEffectRequest& request) {
  LaunchBlizzard(request.position, request.scale);
  return nullptr;
}

CEffect* BlizzardStormArm(const SEffectRequest& request) {
  LaunchBlizzardStorm(request.position, request.scale);
  return nullptr;
}

CEffect* QuietBlizzardArm(const SEffectRequest& request) {
  // The plain pair of streams with neither ring nor sounds, unlike the other blizzard arms, which
  // go through the launchers.
  MakeBlizzardSet(request.position, request.scale, false, false);
  return nullptr;
}

CEffect* BlizzardStreamsArm(const SEffectRequest& request) {
  LaunchBlizzardStreams(request.position, request.scale);
  return nullptr;
}

CEffect* FixedGlaciation(const SEffectRequest& request, float scale) {
  // The duration is fixed at 0.6 s. Crystals appear over the first 0.25 s, so the last one still
  // stands for about 0.35 s before the break. The controller is registered by its constructor, so
  // the pointer may be dropped.
  new CGlaciation(request.position, 0.6f, 0.0, scale);
  return nullptr;
}

CEffect* FixedGlaciationArm(const SEffectRequest& request) { return FixedGlaciation(request, 1.0f); }
CEffect* SmallFixedGlaciationArm(const SEffectRequest& request) { return FixedGlaciation(request, 0.5f); }

CEffect* ScreenGlaciationArm(const SEffectRequest& request) {
  D3DXVECTOR3 lookAt(0.0f, 0.0f, 0.0f);
  // Without an application object the look-at point stays at the origin instead of being read
  // through null.
  if (const D3DApplication* app = g_D3DApplication) lookAt = app->at;
  // Takes x and y from the camera's target, 8 lower, and only the depth from the request, so the
  // dome stays in view wherever the request lies.
  const D3DXVECTOR3 at(lookAt.x, lookAt.y - 8.0f, request.position.z - 1.0f);
  // At a request scale of 1 the dome gets 0.13, which selects the small, growing carrier; the
  // fixed one needs a request scale of about 7.7.
  return new CGlaciation(at, 1.3, 0.0, 0.13f * request.scale);
}

CEffect* GlaciationArm(const SEffectRequest& request) { return LaunchGlaciation(request); }

CEffect* ScaledGlaciationArm(const SEffectRequest& request) {
  new CGlaciation(request.position, 1.3, 0.0, request.scale / 5.0f);
  return nullptr;
}

CEffect* CrystalRowArm(const SEffectRequest& request) {
  // The five crystals mirror each other about the point, lean outwards and shrink towards the
  // ends: heights are 24 times the size, so 13.2 in the middle, then 9.6 and 8.4.
  const D3DXVECTOR3& p = request.position;
  SpawnGlaciationCrystal(p, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.55f);
  SpawnGlaciationCrystal(p + D3DXVECTOR3(-1.0f, 0.0f, -1.0f), D3DXVECTOR3(-0.15f, 0.0f, 0.0f), 0.4f);
  SpawnGlaciationCrystal(p + D3DXVECTOR3(1.0f, 0.0f, -1.0f), D3DXVECTOR3(0.15f, 0.0f, 0.0f), 0.4f);
  SpawnGlaciationCrystal(p + D3DXVECTOR3(-2.0f, 0.0f, 0.0f), D3DXVECTOR3(-0.3f, 0.0f, 0.0f), 0.35f);
  SpawnGlaciationCrystal(p + D3DXVECTOR3(2.0f, 0.0f, 0.0f), D3DXVECTOR3(0.3f, 0.0f, 0.0f), 0.35f);
  return nullptr;
}

CEffect* IceRainArm(const SEffectRequest& request) {
  LaunchIceRain(request.position, request.scale);
  return nullptr;
}

// Count and loudness are template arguments, so each combination becomes a plain function that
// fits the table's entry type.
template <int Count, bool Loud>
CEffect* IceClusterArm(const SEffectRequest& request) {
  SpawnIceCluster(request.position, Count, request.scale, Loud);
  return nullptr;
}

CEffect* IceMarch(const SEffectRequest& request, float size, float spacing) {
  // Only the x part of the direction is passed on. Size and spacing grow together over the three
  // variants, from 0.45 and 4.5 to 0.75 and 6.5.
  LaunchIce(request.position, request.direction.x, size, spacing);
  return nullptr;
}

CEffect* SmallIceMarchArm(const SEffectRequest& request) { return IceMarch(request, 0.45f, 4.5f); }
CEffect* IceMarchArm(const SEffectRequest& request) { return IceMarch(request, 0.6f, 5.5f); }
CEffect* LargeIceMarchArm(const SEffectRequest& request) { return IceMarch(request, 0.75f, 6.5f); }

template <bool Loud>
CEffect* FallingIceArm(const SEffectRequest& request) {
  SpawnFallingIceCluster(request.position, request.scale, Loud);
  return nullptr;
}

CEffect* IceBallArm(const SEffectRequest& request) {
  SpawnIceBall(request.position, request.scale);
  return nullptr;
}

CEffect* IceNeedleRowArm(const SEffectRequest& request) {
  LaunchIceNeedleRow(request);
  return nullptr;
}

CEffect* BlackHoleArm(const SEffectRequest& request) {
  for (const char* sound : {"ef146b", "ef153", "ef931", "ef940", "ef077b"}) PlayArmSound(request.id, sound);
  // The start clock is handed on as it is, so a request starting at 0.01 s or later gets the
  // carrier without the burst.
  return new CBlackHole(request.position, request.scale, request.param1.AsFloat(), request.start);
}

CEffect* GlowSphereArm(const SEffectRequest& request) {
  // The variant needs no range check here, since the colour lookup has a default for unknown
  // values.
  LaunchGlowSphere(request.position, request.variant, request.scale);
  return nullptr;
}

CEffect* GlowCircleArm(const SEffectRequest& request) {
  LaunchGlowCircle(request.position, request.variant, request.scale);
  return nullptr;
}

// An arm is reached through its entry here, so a new one needs a row as well as a function.
// Several ids may share an arm, as 99 and 145 or 146 and 147 do, and an arm that needs to tell
// them apart can read request.id.
constexpr library_arm_t kIceArms[] = {
    {49, FixedGlaciationArm},
    {99, IceNeedleArm},
    {100, OwnedBlizzardArm},
    {101, ScreenGlaciationArm},
    {107, BlackHoleArm},
    {128, GlowSphereArm},
    {145, IceNeedleArm},
    {146, GlaciationArm},
    {147, GlaciationArm},
    {149, IceSpecialArm},
    {190, IceNeedleRowArm},
    {336, IceClusterArm<5, false>},
    {337, IceClusterArm<9, true>},
    {338, ScaledGlaciationArm},
    {488, CrystalRowArm},
    {535, SmallIceMarchArm},
    {536, IceMarchArm},
    {537, LargeIceMarchArm},
    {565, SmallFixedGlaciationArm},
    {667, FallingIceArm<false>},
    {668, FallingIceArm<true>},
    {669, IceRainArm},
    {678, FrostVortexArm},
    {681, BlizzardArm},
    {682, BlizzardStormArm},
    {686, IceBallArm},
    {688, GlowCircleArm},
    {697, QuietBlizzardArm},
    {698, BlizzardStreamsArm},
};

}  // namespace

bool RegisterIceArms(CEffectArmTable& arms) { return RegisterArmList(arms, kIceArms); }

}  // namespace efEffect
