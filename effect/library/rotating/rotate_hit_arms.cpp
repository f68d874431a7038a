/*
 * Turns effect requests into rotating hits and the cones, impacts, flashes and dust that go with
 * them. Some arms build their composition here, while others only forward to a launcher. Spawned
 * effects look after themselves once released, so the arms return null. RegisterRotateHitArms
 * enters the id table.
 */
#include <cmath>
#include <initializer_list>
#include <memory>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/hits/composite_hits.h"
#include "effect/library/rotating/cone_blasts.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/hits/impacts.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/rotating/rotate_hit_arms.h"
#include "effect/library/rotating/rotate_hits.h"
#include "effect/library/crush/crush_dust.h"

namespace efEffect {
namespace {

void PlaySounds(std::initializer_list<const char*> names, double delay = 0.0) {
  for (const char* name : names) PlayEffectSound(name, 100, delay);
}

// Fixes the lifetime at 0.3 s for the arms here that start a hit directly. The returned pointer is
// not owned by the caller.
CRotateHit* StartRotateHit(const D3DXVECTOR3& position, uint32_t colour, float size) {
  return std::make_unique<CRotateHit>(position, colour, 0.3, size).release();
}

// The facing read as a yaw: 0 along +z, pi/2 along +x.
D3DXVECTOR3 FacingYawDirection(const SEffectRequest& request) {
  // direction.x holds the angle itself in radians, not a vector component. The result is level and
  // of unit length.
  const float yaw = request.direction.x;
  return D3DXVECTOR3(std::sin(yaw), 0.0f, std::cos(yaw));
}

CEffect* FlashRingRotateHitArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  StartRotateHit(p, 0xC86464C8, s);
  // Eight points round a square of half side 5, without its centre. These offsets stay the same
  // for every request; only the height and the flash sizes follow the scale. At a scale of 10 the
  // points are raised by 2.5 and the flashes get size 5.
  constexpr float kPoints[8][2] = {{5.0f, 5.0f},   {5.0f, 0.0f},   {5.0f, -5.0f}, {-5.0f, 5.0f},
                                   {-5.0f, 0.0f}, {-5.0f, -5.0f}, {0.0f, 5.0f},  {0.0f, -5.0f}};
  for (const auto& xz : kPoints) {
    const D3DXVECTOR3 point = p + D3DXVECTOR3(xz[0], 0.25f * s, xz[1]);
    SpawnBlueFlashHit(point, 0.5f * s, kFullTurn * DrawAmount());
    SpawnCircleFlash(point, 0xC85A5AE6, 0.5f * s, 1, 1.0f, 0.0);
  }
  PlaySounds({"ef810", "ef061", "ef014"});
  return nullptr;
}

CEffect* BurstRotateHitArm(const SEffectRequest& request) {
  SpawnRotateBurstHit(request.position, false);
  return nullptr;
}

CEffect* RedBurstRotateHitArm(const SEffectRequest& request) {
  SpawnRotateBurstHit(request.position, true);
  return nullptr;
}

// The size is fixed at 15, so the request's scale has no effect here; the red counterpart does the
// same.
CEffect* BlueRotateHitArm(const SEffectRequest& request) {
  PlaySounds({"ef060", "ef061", "ef073", "ef810"});
  StartRotateHit(request.position, 0xC86464C8, 15.0f);
  return nullptr;
}

CEffect* SmallRotateHitArm(const SEffectRequest& request) {
  SpawnRotateHitSmall(request.position);
  return nullptr;
}

CEffect* RedRotateHitArm(const SEffectRequest& request) {
  PlaySounds({"ef073", "ef810"});
  StartRotateHit(request.position, 0xC8C83232, 15.0f);
  return nullptr;
}

CEffect* ConeBlastArm(const SEffectRequest& request) {
  // The cones wait 0.05 s, so the small rotating hit is requested without delay and they follow
  // it.
  SpawnConeBlast(request.position, FacingYawDirection(request), 0.05);
  SpawnRotateHitSmall(request.position);
  return nullptr;
}

CEffect* WaveImpactArm(const SEffectRequest& request) {
  PlayEffectSound("ef073", 100);
  std::make_unique<CWaveImpact>(request.position, request.scale).release();
  return nullptr;
}

// Uses the request's facing but not its scale; the size is fixed at 15.
CEffect* DirImpactArm(const SEffectRequest& request) {
  std::make_unique<CDirImpact>(request.position, FacingYawDirection(request), 15.0f).release();
  return nullptr;
}

CEffect* ConeWaveArm(const SEffectRequest& request) {
  // Passes the raw yaw, because SpawnConeWaveHit works out the direction from it.
  SpawnConeWaveHit(request.position, request.direction.x);
  return nullptr;
}

// Bursts twice round a square of half side 10, then the burst rotating hit.
CEffect* WideBurstRotateHitArm(const SEffectRequest& request) {
  // Neighbouring points are 5 units apart, and their order is the path the bursts take, since the
  // index also sets the time.
  constexpr float kRim[16][2] = {{10.0f, 0.0f},    {10.0f, -5.0f},  {10.0f, -10.0f}, {5.0f, -10.0f},
                                 {0.0f, -10.0f},   {-5.0f, -10.0f}, {-10.0f, -10.0f}, {-10.0f, -5.0f},
                                 {-10.0f, 0.0f},   {-10.0f, 5.0f},  {-10.0f, 10.0f}, {-5.0f, 10.0f},
                                 {0.0f, 10.0f},    {5.0f, 10.0f},   {10.0f, 10.0f},  {10.0f, 5.0f}};
  for (int i = 0; i < 32; ++i) {
    // The remainder starts the second lap at i = 16, again from (10, 0).
    const float* at = kRim[i % 16];
    // The last argument steps by 0.016 s from one point to the next: -0.04 for the first burst,
    // -0.296 where the second lap begins and -0.536 for the last.
    SpawnCrushDust(request.position + D3DXVECTOR3(at[0], 0.0f, at[1]), false, 3.0f, 6.0f, false, 0.3,
                      -(0.04 + 0.016 * i));
  }
  SpawnRotateBurstHit(request.position, false);
  return nullptr;
}

// Ids 544, 582 and 600 all end in SpawnRotateBurstHit, and 549 and 551 both use
// SpawnRotateHitSmall, so a change to either launcher reaches several ids.
constexpr library_arm_t kRotateHitArms[] = {
    {84, FlashRingRotateHitArm},   {544, BurstRotateHitArm},       {546, BlueRotateHitArm},
    {549, SmallRotateHitArm},
    {550, RedRotateHitArm},        {551, ConeBlastArm},            {552, WaveImpactArm},
    {553, DirImpactArm},           {554, ConeWaveArm},             {582, WideBurstRotateHitArm},
    {600, RedBurstRotateHitArm},
};

}  // namespace

bool RegisterRotateHitArms(CEffectArmTable& arms) { return RegisterArmList(arms, kRotateHitArms); }

}  // namespace efEffect
