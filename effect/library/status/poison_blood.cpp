/*
 * Drives poison bubbles, a rising column and blood splashes. Bubbles come from CBubblePoison,
 * which spawns a batch per tick until its second is over, while the column and the blood are
 * created in one call and staggered by delays. Bubble and blood sprites share one helper that
 * attaches the sheet, registers the sprite and turns its depth test off; it hands back null on
 * failure, which its users check before touching the sprite. The table at the end maps request ids
 * to small adapters that choose scale, colour and direction.
 */
#include "effect/library/status/poison_blood.h"

#include <cmath>
#include <memory>
#include <utility>

#include "effect/billboard/sprite_billboards.h"
#include "effect/effect_random.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/common/axis_angle_between.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr double kBubbleTick = 0.1;
constexpr int kBubblesPerTick = 10;
constexpr double kBubbleRun = 1.0;
constexpr double kSheetLifetime = 0.7;

// Four frames over the sheet's life, holding the last; the blood sheets play their first row.
constexpr SSpriteSheet kBubbleSheet{SSpriteSheet::kHoldLast, kSheetLifetime, 0.5f, 0.5f, 2, 2, 4, 0, EaseLinear};
constexpr SSpriteSheet kBloodSheet{SSpriteSheet::kHoldLast, kSheetLifetime, 0.25f, 0.25f, 4, 4, 4, 0, EaseLinear};

CBBSprite* SpawnSheetSprite(const SBillboardDesc& desc, const SSpriteSheet& sheet, const char* texture) {
  auto made = std::make_unique<CBBSprite>(desc, kSmokeLayer, kSheetLifetime);
  // The sheet goes on while `made` still owns the sprite; after the move only the returned pointer
  // can be used.
  made->sheet = sheet;
  CBBSprite* sprite = RegisterWithTexture(std::move(made), texture);
  if (sprite != nullptr) sprite->depthTest = false;
  return sprite;
}

// A blood sprite of half size `half` growing to twice that.
CBBSprite* SpawnBloodSheetSprite(const D3DXVECTOR3& position, float half, const char* texture) {
  CBBSprite* sprite =
      SpawnSheetSprite(WholeTextureDesc(position, half, half, 0xFFFFFFFF, 0.0f), kBloodSheet, texture);
  if (sprite == nullptr) return nullptr;
  SetSizeTrack(*sprite, EaseLinear, 2.0f * half, 2.0f * half);
  SetEnvelope(*sprite, 0.1f, 0.8f);
  return sprite;
}

}  // namespace

CBubblePoison::CBubblePoison(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, uint32_t color, float scale)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(position),
      direction(direction),
      scale(scale),
      color(color) {
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  // Finds the turn that carries the up axis onto `direction`. It is computed once here and reused
  // by every bubble, so changing `direction` later would leave the matrix out of step.
  AxisAngleBetween(&axis, &angle, D3DXVECTOR3(0.0f, 1.0f, 0.0f), direction);
  D3DXMatrixRotationAxis(&spread_matrix, &axis, angle);
  PlayEffectSound("ef807z", 100);
  PlayEffectSound("ef703", 100);
  PlayEffectSound("ef061", 100);
}

bool CBubblePoison::Update(double dt) {
  // A slow update catches up by running several ticks at once, ten bubbles for each.
  const uint64_t ticks = TickCount(elapsed, dt, kBubbleTick);
  for (uint64_t tick = 0; tick < ticks; ++tick) {
    for (int i = 0; i < kBubblesPerTick; ++i) SpawnBubble();
  }
  return elapsed < kBubbleRun;
}

void CBubblePoison::SpawnBubble() {
  const float half = velkor::draw_uniform_real({0.6f, 1.0f});
  CBBSprite* bubble =
      SpawnSheetSprite(WholeTextureDesc(position, half, half, color, 0.0f), kBubbleSheet, "bubble_00");
  if (bubble == nullptr) return;
  const float a = kFullTurn * DrawBelowOne();
  const D3DXVECTOR3 round(std::cos(a), 0.0f, std::sin(a));
  D3DXVECTOR3 across;
  // A random point on the horizontal unit circle, turned by the matrix, becomes a unit vector at
  // right angles to `direction`. For a direction of +z the circle ends up in the x-y plane.
  D3DXVec3TransformCoord(&across, &round, &spread_matrix);
  const float spread = 0.6f * DrawAmount();
  const float k = scale * velkor::draw_uniform_real({0.8f, 1.2f});
  // With a unit direction and a spread of 0.6 the path leans about 31 degrees off the middle. `k`
  // varies the distance by up to a fifth either way, so the bubbles do not stop on one surface.
  const D3DXVECTOR3 end = position + k * (direction + spread * across);
  bubble->positionTrack = {MotionLerp3, EaseSqrt, {end.x, end.y, end.z}, {}};
  SetEnvelope(*bubble, 0.1f, 0.7f);
}

void LaunchRisingColumn(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  const D3DXVECTOR3 base = p - D3DXVECTOR3(0.0f, s, 0.0f);
  for (int i = 0; i < 20; ++i) {
    const float t = 0.05f * static_cast<float>(i);
    const double lifetime = 0.4 + 0.1 * RandomUnit();
    // Later streaks are wider: at scale 1, before the random factor, the first has w = 1 and the
    // last w = 1.95.
    const float w = (t + s) * velkor::draw_uniform_real({0.9f, 1.1f});
    SBillboardDesc desc = WholeTextureDesc(base, w / 2.0f, 0.0f, 0xC86464C8, 0.0f);
    desc.pivotY = -1.0f;  // the quad stands on its base point
    CBillboard* streak = SpawnFlashQuad(desc, lifetime, "ball_02");
    if (streak == nullptr) continue;
    // Height starts at zero and grows to 5w, and the pivot at the base makes that growth go
    // upwards from the base point.
    SetSizeTrack(*streak, EaseLinear, 1.25f * w, 5.0f * w);
    // Odd and even streaks turn half a circle in opposite directions, so the column does not seem
    // to spin one way.
    const float turn = i % 2 == 1 ? D3DX_PI : -D3DX_PI;
    streak->rotationTrack = {MotionLerp1, EaseSqrt, {turn}, {}};
    SetEnvelope(*streak, 0.4f, 0.9f);
    DelayParticle(*streak, 0.05 * i);
  }
  // At scale 1 the glows end at 2.5 by 5 and 5 by 10, both opening from zero size around the
  // target itself, not the lowered base.
  for (const float m : {2.5f, 5.0f}) {
    CBillboard* glow = SpawnFlashQuad(WholeTextureDesc(p, 0.0f, 0.0f, 0xFF6464C8, 0.0f), 1.5, "ball_03");
    if (glow == nullptr) continue;
    SetSizeTrack(*glow, EaseSqrt, m * s, 2.0f * m * s);
    SetEnvelope(*glow, 0.1f, 0.8f);
  }
  PlayEffectSound("ef104", 100);
}

void SpawnBloodSpray(const D3DXVECTOR3& position, float scale) {
  const float q = scale / 3.0f;
  for (int i = 0; i < 24; ++i) {
    const D3DXVECTOR3 d = RandomUnitVector();
    // The square root pushes drops outwards: a draw of 0.25 gives half the full radius instead of
    // a quarter.
    const float rho = std::sqrt(DrawAmount()) * 3.8f * q;
    const float half = (0.5f + 0.5f * DrawAmount()) * q;
    CBBSprite* drop = SpawnBloodSheetSprite(position + rho * d, half, "blood_00");
    // Drops start from 0.28 s to 0.74 s. The central splash below has no delay, so it is seen
    // first although it is created last.
    if (drop != nullptr) DelayParticle(*drop, 0.28 + 0.02 * i);
  }
  SpawnBloodSheetSprite(position, 2.8f * q, "blood_00");
  PlayEffectSound("ef098", 100);
  PlayEffectSound("sb022", 100);
  PlayEffectSound("sb023", 100);
}

void SpawnBigBloodSplash(const D3DXVECTOR3& position, float scale) {
  SpawnBloodSheetSprite(position, 2.8f * scale / 3.0f, "blood_01");
  PlayEffectSound("se089", 100);
}

namespace {

// Facing 0 points along +z and a quarter turn along +x. The result is level and of unit length, as
// the bubble cone expects.
D3DXVECTOR3 YawDirection(float facing) { return D3DXVECTOR3(std::sin(facing), 0.0f, std::cos(facing)); }

CEffect* SmallBloodSprayArm(const SEffectRequest& request) {
  // SpawnBloodSpray divides by three again, so a request scale of 9 gives q = 1 here where the
  // full spray gives 3.
  SpawnBloodSpray(request.position, request.scale / 3.0f);
  return nullptr;
}

CEffect* BloodSprayArm(const SEffectRequest& request) {
  SpawnBloodSpray(request.position, request.scale);
  return nullptr;
}

CEffect* BigBloodSplashArm(const SEffectRequest& request) {
  SpawnBigBloodSplash(request.position, request.scale);
  return nullptr;
}

CEffect* RisingColumnArm(const SEffectRequest& request) {
  LaunchRisingColumn(request);
  return nullptr;
}

// The colour is a template argument so that each instance is a plain function of the request,
// which is what a table row holds.
template <uint32_t kColor>
CEffect* BubblePoisonArm(const SEffectRequest& request) {
  // The x of the request's direction is read as a yaw angle, not as a vector component.
  new CBubblePoison(request.position, YawDirection(request.direction.x), kColor, request.scale);
  return nullptr;
}

constexpr library_arm_t kPoisonBloodArms[] = {
    {26, SmallBloodSprayArm},
    {141, RisingColumnArm},
    {467, BigBloodSplashArm},
    {514, BloodSprayArm},
    {578, BubblePoisonArm<0xC832C832>},
    {579, BubblePoisonArm<0xC8C86432>},
};

}  // namespace

bool RegisterPoisonBloodArms(CEffectArmTable& arms) { return RegisterArmList(arms, kPoisonBloodArms); }

}  // namespace efEffect
