/*
 * Builds a rising bubble or a bubble burst out of short-lived sprites and streaks. Each particle
 * helper makes its particle, moves it into RegisterWithTexture and goes on with the plain pointer
 * that comes back, since the moved unique_ptr is empty; a null result ends that one particle and
 * the rest of the burst carries on. Motion, size and delay are set on the registered particle. The
 * arm table ties the request ids to the two public spawners, which can also be called directly.
 */
#include "effect/library/status/bubbles.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/billboard/sprite_billboards.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/common/held_sheet.h"
#include "effect/library/spawners/particle_making.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kBubbleLayer = 5;
constexpr double kBubbleLife = 1.8;
constexpr int kBubbleStreaks = 8;
constexpr int kBubbleGlitters = 20;

// Yaw drawn first, then pitch.
D3DXVECTOR3 DrawYawFirstDirection() {
  // Separate statements fix the order of the two draws; written as arguments of one call, their
  // order would be unspecified and the same random sequence could give other directions.
  const float yaw = kFullTurn * DrawBelowOne();
  const float pitch = kFullTurn * DrawBelowOne();
  return DirectionFromAngles(yaw, pitch);
}

void SpawnBubbleFlash(const D3DXVECTOR3& p, const char* texture, float half) {
  // Both half sizes start at zero and the size track opens them to `half`, so the flash swells out
  // of the point within its 0.2 s.
  CBillboard* flash = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(p, 0.0f, 0.0f, 0xDC3232C8, 0.0f), kBubbleLayer, 0.2), texture);
  if (flash == nullptr) return;
  flash->depthTest = false;
  SetSizeTrack(*flash, EaseSqrt, half, half);
  SetEnvelope(*flash, 0.0f, 0.7f);
}

void SpawnBubbleStreak(const D3DXVECTOR3& p, float s) {
  const float rotation = kFullTurn * DrawBelowOne();
  const float w = (1.4f + 0.7f * DrawAmount()) * 0.075f;
  const float length = (0.4f + 0.2f * DrawAmount()) * 1.87f * s;
  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(p, w, 0.0f, 0x8C6464C8, rotation), kBubbleLayer, false,
                                           D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.21);
  CPrimitive* streak = RegisterWithTexture(std::move(made), "ball_03");
  if (streak == nullptr) return;
  // Length grows from zero while the width narrows to half, so the streak stretches out as it
  // flies.
  SetSizeTrack(*streak, EaseLinear, 0.5f * w, length);
  const float reach = (1.2f + 0.6f * DrawAmount()) * 1.1f * s;
  const D3DXVECTOR3 v = DrawYawFirstDirection();
  // Flight runs against `v`, yet `v` can still serve as the axis below because the opposite
  // direction lies on the same line.
  const D3DXVECTOR3 end = p - v * reach;
  streak->positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
  SetEnvelope(*streak, 0.0f, 0.8f);
  streak->depthTest = false;
  DelayParticle(*streak, 0.03 * RandomUnit());
  streak->axis = v;
  streak->alignToAxis = true;
  streak->faceCameraAroundAxis = true;
}

void SpawnBubbleGlitter(const D3DXVECTOR3& p, float s, float factor) {
  const float half = (1.4f + 0.7f * DrawAmount()) * 0.2f * factor;
  CBillboard* glitter = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(p, half, half, 0xA0FFFFFF, 0.0f), kBubbleLayer, 0.49),
      "Bubble_add");
  if (glitter == nullptr) return;
  const float reach = (1.2f + 0.6f * DrawAmount()) * 1.4f * s;
  const D3DXVECTOR3 v = DrawYawFirstDirection();
  const D3DXVECTOR3 end = p - v * reach;
  glitter->positionTrack = {MotionLerp3, EaseSqrt, {end.x, end.y, end.z}, {}};
  SetEnvelope(*glitter, 0.0f, 0.9f);
  glitter->depthTest = false;
  DelayParticle(*glitter, 0.07 * RandomUnit());
}

}  // namespace

bool TrackSwayLerp3(float* out, const float* start, double elapsed, double duration, EaseFunc ease, const float* p,
                    const float* q) {
  const float t = static_cast<float>(elapsed) / static_cast<float>(duration);
  const float e = ease(t);
  // The factor is 3 pi, so the sway is zero at both ends and the bubble finishes on `p`. At t =
  // 0.5 the sine is -1 and the swing is -(0.2 + 0.4) = -0.6 of `q`. The ease shapes the straight
  // path alone; the swing follows plain t.
  const float swing = (0.2f + 0.8f * t) * std::sin(9.424778f * t);
  for (int k = 0; k < 3; ++k) out[k] = start[k] + (p[k] - start[k]) * e + q[k] * swing;
  return true;
}

void SpawnRisingBubble(const D3DXVECTOR3& p, float s) {
  const float z = (0.4f + 0.2f * DrawAmount()) * s;
  auto made = std::make_unique<CBBSprite>(WholeTextureDesc(p, 0.2f * z, 0.2f * z, 0xC8C86496, 0.0f), kBubbleLayer,
                                          kBubbleLife);
  made->sheet = HoldLastSheet(kBubbleLife, 2, 2, 4, 0, EaseCube);
  CBBSprite* bubble = RegisterWithTexture(std::move(made), "bubble_00");
  if (bubble == nullptr) return;
  // The parity of one integer draw picks the side of the first swing, and `w` carries that sign.
  const float sigma = velkor::draw_uniform_int({0, 2147483647}) % 2 == 0 ? -s : s;
  const float w = (0.6f + 0.4f * DrawAmount()) * sigma;
  // The target keeps the x and z of the start, so all sideways movement comes from the sway term.
  bubble->positionTrack = {TrackSwayLerp3, EaseLinear, {p.x, p.y + 4.0f * s, p.z}, {w, 0.0f, 0.0f}};
  SetSizeTrack(*bubble, EaseLinear, z, z);
}

void SpawnBubbleBurst(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  SpawnBubbleFlash(p, "ball_02", 0.4f * s);
  SpawnBubbleFlash(p, "ball_02", 0.9f * s);
  SpawnBubbleFlash(p, "hit1", 1.2f * s);
  for (int i = 0; i < kBubbleStreaks; ++i) SpawnBubbleStreak(p, s);
  for (double delay : {0.0, 0.05}) {
    if (CBillboard* ring = SpawnBillboard("circle_11", p, 0.4, 1.5f * s, 0x646464C8, kBubbleLayer)) {
      DelayParticle(*ring, delay);
    }
  }
  // The first ten glitters are full size and the rest half size. Raising kBubbleGlitters alone
  // would therefore add small ones only.
  for (int i = 0; i < kBubbleGlitters; ++i) SpawnBubbleGlitter(p, s, i < 10 ? 1.0f : 0.5f);
  PlayEffectSound("sb002", 100);
  PlayEffectSound("sb005", 100);
}

namespace {

CEffect* RisingBubbleArm(const SEffectRequest& request) {
  SpawnRisingBubble(request.position, request.scale);
  return nullptr;
}

CEffect* BubbleBurstArm(const SEffectRequest& request) {
  SpawnBubbleBurst(request);
  return nullptr;
}

constexpr library_arm_t kBubbleArms[] = {
    {284, RisingBubbleArm},
    {287, BubbleBurstArm},
};

}  // namespace

bool RegisterBubbleArms(CEffectArmTable& arms) { return RegisterArmList(arms, kBubbleArms); }

}  // namespace efEffect
