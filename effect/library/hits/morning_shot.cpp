/*
 * Drops a frying pan onto a point and plays its landing, and offers a few small hit launchers
 * beside it. CMorningShot creates the falling pan in its constructor, then its Update does nothing
 * until the clock crosses the landing time and, a little later, the time of the second burst. The
 * Play functions make their parts at once and keep nothing. The arm functions adapt these
 * launchers to effect requests, and RegisterMorningShotArms enters them in the arm table by id.
 */
#include "effect/library/hits/morning_shot.h"

#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/library/flashes/hit_flashes.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/rotating/rotate_attacks.h"
#include "effect/library/rotating/rotate_hits.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kPanLayer = 0;
constexpr int kShotBurstLayer = 5;
constexpr float kPanDrop = 40.0f;
constexpr double kSecondBurstLag = 0.12;

// True when the update from elapsed − dt to elapsed reaches `time`.
bool Crosses(double elapsed, double dt, double time) { return elapsed >= time && elapsed - dt < time; }

// The delay is applied after the billboard is made, so several calls in one update can give rings
// that start one after another.
void SpawnDelayedBillboard(const char* texture, const D3DXVECTOR3& at, float halfSize, uint32_t colour,
                           double delay) {
  CBillboard* ring = SpawnBillboard(texture, at, 0.4, halfSize, colour, kShotBurstLayer);
  if (ring != nullptr) DelayParticle(*ring, delay);
}

void SpawnPanBurst(const D3DXVECTOR3& at, float burstSize) {
  SpawnSmallGlowBurst(at, 0xC8C86432, burstSize);
  SpawnCircleFlash(at, 0xF0C83232, burstSize, 2, 1.4f, 0.0);
  SpawnHitSparksAround(at, 0xF0C83232, 1.2f * burstSize, 12, 1.0f, 0.8, 0.0);
}

}  // namespace

CMorningShot::CMorningShot(const D3DXVECTOR3& target, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      fallTime(0.5),
      targetPoint(target),
      size(sizeIn) {
  // The pan covers 40 in 0.5 s, a steady 80 per second. It receives fallTime as its lifetime here,
  // so changing the field later would move the bursts but not the pan already falling.
  const D3DXVECTOR3 top = targetPoint + D3DXVECTOR3(0.0f, kPanDrop, 0.0f);
  CBillboard* pan = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(top, size, size, 0xFFFFFFFF, 0.0f), kPanLayer, fallTime), "frypan");
  if (pan != nullptr) pan->positionTrack = {MotionLerp3, EaseLinear, {targetPoint.x, targetPoint.y, targetPoint.z}, {}};
}

bool CMorningShot::Update(double dt) {
  // The burst parts scale from this: a size of 3 gives 15, and the rings below get half sizes of
  // 33 and 39.
  const float burstSize = 5.0f * size;
  // Relies on `elapsed` already including dt. An update running from 0.49 to 0.51 fires this, and
  // one that ends exactly on 0.5 fires it while the next does not.
  if (Crosses(elapsed, dt, fallTime)) {
    for (double delay : {0.0, 0.05, 0.1}) SpawnDelayedBillboard("circle_11", targetPoint, 2.2f * burstSize, 0x50644BC8, delay);
    for (double delay : {0.0, 0.08}) SpawnDelayedBillboard("circle_04", targetPoint, 2.6f * burstSize, 0x50FFFFFF, delay);
    SpawnPanBurst(targetPoint, burstSize);
    for (const char* name : {"sb005", "sb001", "sb000", "sb006", "ef909", "ef044", "ef703"}) PlayEffectSound(name, 100);
  }
  // Tested apart from the landing, at 0.62 s with the default fall. This crossing is the one place
  // where the effect ends.
  if (Crosses(elapsed, dt, fallTime + kSecondBurstLag)) {
    SpawnPanBurst(targetPoint, burstSize);
    return false;
  }
  return true;
}

void PlayHeartFlash(const D3DXVECTOR3& position, float scale) {
  const float w = (0.4f + 0.2f * DrawAmount()) * scale;
  // Subtracting 0.2 centres the tilt on zero: a draw of 0.5 leaves the heart upright and 0.75
  // turns it by 0.1.
  const float rotation = 0.4f * DrawAmount() - 0.2f;
  CBillboard* heart = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, w, w, 0xC8C86496, rotation), kShotBurstLayer, 0.4),
      "heart_01");
  if (heart != nullptr) {
    heart->sizeTrack = {MotionLerp2, EaseLinear, {3.0f * w, 3.0f * w}, {}};
    heart->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.8f}};
    heart->depthTest = false;
  }
  SpawnShineFlash(position, 0x00C86496, 1.5f * scale, 0x00C86496, 0.5, 0.0);
}

void PlayHalfHitFlashBlue(const D3DXVECTOR3& position, float scale) {
  // The flash takes an angle it never uses; the draw is still made.
  DrawAmount();
  PlayHitFlashBlue(position, 0.5f * scale);
  PlayEffectSound("ef014", 100);
}

void PlayRotateHitBlue(const D3DXVECTOR3& position, float scale) {
  std::make_unique<CRotateHit>(position, 0xC86464C8, 0.3, scale).release();
  PlayEffectSound("ef810", 100);
  PlayEffectSound("ef061", 100);
}

namespace {

CEffect* HeartFlashArm(const SEffectRequest& request) {
  PlayHeartFlash(request.position, request.scale);
  return nullptr;
}

CEffect* MorningShotArm(const SEffectRequest& request) {
  // The size is fixed at 3; the request's scale plays no part.
  std::make_unique<CMorningShot>(request.position, 3.0f).release();
  return nullptr;
}

CEffect* HalfFlashRowArm(const SEffectRequest& request) {
  const float s = request.scale;
  // The offsets along z are absolute, so the row keeps its spacing whatever the scale is.
  for (float z : {0.0f, 5.0f, -5.0f, 10.0f, -10.0f}) {
    // The scale is halved here and again inside the call: a request scale of 4 raises the flashes
    // by 1 and draws them at 1. The call also plays "ef014", which therefore sounds five times.
    PlayHalfHitFlashBlue(request.position + D3DXVECTOR3(0.0f, 0.25f * s, z), 0.5f * s);
  }
  PlayRotateHitBlue(request.position, s);
  return nullptr;
}

CEffect* HalfHitFlashBlueArm(const SEffectRequest& request) {
  PlayHalfHitFlashBlue(request.position, request.scale);
  return nullptr;
}

CEffect* RotateHitBlueArm(const SEffectRequest& request) {
  PlayRotateHitBlue(request.position, request.scale);
  return nullptr;
}

CEffect* RotateHitBlueBurstArm(const SEffectRequest& request) {
  PlayRotateHitBlue(request.position, request.scale);
  SpawnRotateBlow(request.position, 0.5f * request.scale);
  return nullptr;
}

// These arms return nullptr, so a request for one of these ids gets no effect pointer to hold or
// move.
constexpr library_arm_t kMorningShotArms[] = {
    {80, HeartFlashArm},       {95, MorningShotArm},   {430, HalfFlashRowArm},
    {431, HalfHitFlashBlueArm}, {432, RotateHitBlueArm}, {568, RotateHitBlueBurstArm},
};

}  // namespace

bool RegisterMorningShotArms(CEffectArmTable& arms) { return RegisterArmList(arms, kMorningShotArms); }

}  // namespace efEffect
