/*
 * Launches talisman cards for four effect ids and builds the heart ring of one of them. The arms
 * work out end points and facing, then hand over to card effects that fly by themselves.
 * LaunchHakutoSexy instead schedules everything at once: cards to the ring's first point, then
 * hearts and flashes whose growing delays make the ring seem to be drawn point by point.
 */
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/talismans/talismans.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr float kPi = 3.1415927f;
constexpr int kRingPoints = 80;
constexpr int kHeartsPerPoint = 6;
constexpr uint32_t kHeartColour = 0xC8C86496;

// Point i of the ring round the target at the absolute height `height`.
D3DXVECTOR3 RingPoint(const D3DXVECTOR3& target, float radius, int i, float height) {
  // Steps of 60 degrees, so i from 0 to 5 goes once round the target.
  const float a = static_cast<float>(i) * kPi / 3.0f;
  // target.y cancels out apart from rounding: a height of 12 gives y = 12 whether the target
  // stands at 0 or at 5.
  return D3DXVECTOR3(target.x + radius * std::cos(a), (height - target.y) + target.y, target.z + radius * std::sin(a));
}

CEffect* GouraiArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const D3DXVECTOR3& t = request.target;
  const float facing = TalismanFacing(t - p);
  for (int i = 0; i < 6; ++i) new CHakutoGourai(p, RingPoint(t, request.scale, i, 12.0f), facing, 0.3, 1.7, 1.0f);
  // The seventh card goes to the middle of the ring, at the same absolute height as the other six.
  new CHakutoGourai(p, D3DXVECTOR3(t.x, (12.0f - t.y) + t.y, t.z), facing, 0.3, 1.7, 1.0f);
  PlayEffectSound("ef933", 100);
  return nullptr;
}

CEffect* AttackArm(const SEffectRequest& request) {
  new CHakutoAttack(request.position, request.target, TalismanFacing(request.target - request.position), 0.3, 1.0f);
  PlayEffectSound("ef037", 100);
  return nullptr;
}

CEffect* HoldArm(const SEffectRequest& request) {
  for (int i = 0; i < 6; ++i) {
    new CHakutoHold(request.position, RingPoint(request.target, request.scale, i, 3.0f), 0.0f, 0.3, 1.5, 1.0f);
  }
  PlayEffectSound("ef037", 100);
  PlayEffectSound("ef044", 100);
  return nullptr;
}

CEffect* CharmArm(const SEffectRequest& request) {
  LaunchHakutoSexy(request.position, request.scale);
  return nullptr;
}

void SpawnHeart(const D3DXVECTOR3& at, double delay) {
  const float h = DrawAmount() * 0.2f + 0.4f;
  const float rotation = DrawAmount() * 0.4f - 0.2f;
  const float elevation = DrawBelowOne() * kFullTurn;
  const float azimuth = DrawBelowOne() * kFullTurn;
  auto made = std::make_unique<CBillboard>(WholeTextureDesc(at, h, h, kHeartColour, rotation), 5, 0.4);
  CBillboard* heart = RegisterWithTexture(std::move(made), "heart_01");
  // Registration can fail, and the tracks and delay below need a live heart.
  if (heart == nullptr) return;
  // The elevation goes in as the turn about the vertical and the azimuth as the tilt.
  const D3DXVECTOR3 to = at + 6.0f * DirectionFromAngles(elevation, azimuth);
  // The heart flies 6 units from its ring point in a random direction while its size triples.
  heart->positionTrack = {MotionLerp3, EaseSqrt, {to.x, to.y, to.z}, {}};
  SetSizeTrack(*heart, EaseLinear, 3.0f * h, 3.0f * h);
  SetEnvelope(*heart, 0.1f, 0.8f);
  heart->depthTest = false;
  DelayParticle(*heart, delay);
}

constexpr library_arm_t kTalismanArms[] = {
    {445, HoldArm},
    {446, CharmArm},
    {447, GouraiArm},
    {450, AttackArm},
};

}  // namespace

float TalismanFacing(const D3DXVECTOR3& d) {
  // Snaps to a quarter turn along the longer ground axis, with ties going to x. A direction of x =
  // 3, z = -2 gives pi/2, and x = 1, z = -2 gives pi; no ground distance at all gives pi/2.
  if (std::fabs(d.x) >= std::fabs(d.z)) return d.x < 0.0f ? -kPi / 2.0f : kPi / 2.0f;
  return d.z < 0.0f ? kPi : 0.0f;
}

void LaunchHakutoSexy(const D3DXVECTOR3& center, float radius) {
  const auto ringPoint = [&](int i) {
    // Steps of 9 degrees starting at pi make 40 points a turn, so the 80 ring points go round
    // twice.
    const float a = kPi + static_cast<float>(i) * kPi / 20.0f;
    return center + D3DXVECTOR3(radius * std::cos(a), 0.0f, radius * std::sin(a));
  };
  // Three cards follow the same path 0.05 s apart, which reads as one card with echoes.
  for (int k = 0; k < 3; ++k) new CHakutoSexy(center, ringPoint(0), 0.05 * k);
  for (int i = 0; i < kRingPoints; ++i) {
    // Delays run from 0.3 to 1.88 s; point 40 falls on point 0 again, 0.8 s after it.
    const double delay = 0.3 + 0.02 * i;
    const D3DXVECTOR3 at = ringPoint(i);
    for (int j = 0; j < kHeartsPerPoint; ++j) SpawnHeart(at, delay);
    SpawnShineFlash(at, 0x00C86496, 3.5f, 0x00C86496, 0.5, delay);
  }
  PlayEffectSound("ef037", 100);
  PlayEffectSound("ef044", 100);
  for (const char* name : {"ef071", "ef075", "ef108", "ef112", "ef70z2"}) PlayEffectSound(name, 100, 0.3);
}

bool RegisterTalismanArms(CEffectArmTable& arms) { return RegisterArmList(arms, kTalismanArms); }

}  // namespace efEffect
