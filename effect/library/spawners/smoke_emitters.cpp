/*
 * Turns elapsed time into ticks and spawns one puff, or one trio of puffs, per tick. CSmoke
 * derives ring radius, speed, braking and lift from its progress once per update and passes them
 * to EmitPuff, which adds the random part; CSmokeBall leaves its puffs to SpawnSmokePuffTrio. The
 * spawn functions write `elapsed` right after construction to enter the run partway, and the arms
 * below call them for dispatcher requests.
 */
#include "effect/library/spawners/smoke_emitters.h"

#include <algorithm>
#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/smoke_puffs.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/held_texture.h"

namespace efEffect {

namespace {

constexpr int kRingSmokeLayer = 2;
constexpr double kSmokeRun = 0.6;

float Channel(uint32_t color, int shift) { return static_cast<float>((color >> shift) & 0xFFu) / 255.0f; }

}  // namespace

// `velocity` is copied, so the pointer may be to a local of the caller, as in LaunchDriftingSmoke.
CSmoke::CSmoke(const D3DXVECTOR3& position, float scale, uint32_t color, const D3DXVECTOR3* velocity,
               double emitInterval, float puffSizeFactor, float startRadius)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(position),
      puff_size_factor(puffSizeFactor),
      emit_interval(emitInterval),
      start_radius(startRadius),
      scale(scale),
      color(color),
      alpha(color >> 24),
      has_velocity(velocity != nullptr),
      velocity(velocity != nullptr ? *velocity : D3DXVECTOR3(0.0f, 0.0f, 0.0f)) {
  HoldEffectTexture(held, "smoke");
}

CSmoke::~CSmoke() { DestroyEffectResources(held); }

bool CSmoke::Update(double dt) {
  // An interval of 0 is caught here and does not reach TickCount.
  const uint64_t ticks = emit_interval != 0.0 ? TickCount(elapsed, dt, emit_interval) : 0;
  if (ticks != 0) {
    // Capped at 1 so the square root below does not get a negative argument once `elapsed` passes
    // 0.6. With `scale` 10, `start_radius` 0 and `elapsed` 0.3, progress is 0.5: radius 5, speed
    // about 9.1, braking about 0.88 and lift about 0.16.
    const double progress = std::min(elapsed, kSmokeRun) / kSmokeRun;
    const auto ringRadius = static_cast<float>(start_radius + (scale - start_radius) * progress);
    const auto outwardSpeed = static_cast<float>((0.3 + 0.7 * std::sqrt(1.0 - progress * progress)) * scale);
    const auto braking = static_cast<float>(0.25 * scale * std::pow(progress, 1.5));
    const auto lift = static_cast<float>(0.25 * scale * std::pow(progress, 4.0));
    for (uint64_t i = 0; i < ticks; ++i) EmitPuff(ringRadius, outwardSpeed, braking, lift);
  }
  // The update that reaches 0.6 s still emits its ticks before it returns false.
  return elapsed < kSmokeRun;
}

void CSmoke::EmitPuff(float ringRadius, float outwardSpeed, float braking, float lift) {
  const float angle = kFullTurn * DrawAmount();
  const float size = (1.2f * scale + 0.25f * ringRadius) * (0.6f + 0.4f * DrawAmount()) * puff_size_factor;
  const float half = (0.2f + 0.1f * DrawAmount()) * size;
  // An alpha of 160 varies from 128 to 192; 255 could reach 306, so the cap keeps the result
  // within one byte.
  const auto opacity = std::min<uint32_t>(255, static_cast<uint32_t>(static_cast<float>(alpha) * (0.8f + 0.4f * DrawAmount())));
  const double lifetime = 0.7 + 0.2 * DrawAmount();

  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const SBillboardDesc desc =
      WholeTextureDesc(position + D3DXVECTOR3(c * ringRadius, 0.0f, s * ringRadius), half, half, WithAlpha(color, opacity), 0.0f);
  CBillboard* puff = RegisterWithTexture(std::make_unique<CBillboard>(desc, kRingSmokeLayer, lifetime), "smoke");
  // Drawn before the null check, so a puff that fails to register uses as many random draws as one
  // that succeeds.
  const float darkening = 0.5f + 0.3f * DrawAmount();
  if (puff == nullptr) return;

  // The first vector points outward along the ring angle; the second points back to the centre and
  // up, which brakes and lifts the puff.
  puff->positionTrack = {MotionBallistic3, EaseLinear, {c * outwardSpeed, 0.0f, s * outwardSpeed},
                         {-c * braking, lift, -s * braking}};
  if (has_velocity) {
    for (int axis = 0; axis < 3; ++axis) puff->positionTrack.a[axis] += velocity[axis];
  }
  puff->sizeTrack = {MotionLerp2, EaseLinear, {2.0f * half, 2.0f * half}, {}};
  puff->alphaTrack = {MotionEnvelope1, EaseLinear, {0.15f}, {0.7f}};
  // The puff darkens towards 50 to 80 percent of each colour channel; the fourth value is the
  // requested alpha, not the varied `opacity`.
  puff->colorTrack = {MotionLerp4, EaseSquare,
                      {darkening * Channel(color, 16), darkening * Channel(color, 8), darkening * Channel(color, 0),
                       static_cast<float>(alpha) / 255.0f},
                      {}};
}

CSmokeBall::CSmokeBall(const D3DXVECTOR3& position, double speed)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(position),
      speed(speed) {
  HoldEffectTexture(held, "smoke_00");
  PlayEffectSound("ef072", 100);
}

CSmokeBall::~CSmokeBall() { DestroyEffectResources(held); }

bool CSmokeBall::Update(double dt) {
  // `speed` divides both the interval and the run, so it must be positive and the number of trios
  // stays near 50: at speed 2, one every 0.01 s for 0.5 s.
  const uint64_t ticks = TickCount(elapsed, dt, 0.02 / speed);
  for (uint64_t i = 0; i < ticks; ++i) {
    const D3DXVECTOR3 direction = RandomUnitVector();
    const float distance = 4.0f - 3.0f * DrawAmount();
    const float puffScale = 1.5f + 1.5f * DrawAmount();
    const uint32_t opacity = 70 + velkor::random_u32() % 70;
    const float rise = 3.0f + 2.0f * DrawAmount();
    const uint32_t grey = use_color_a ? color_a : color_b;
    // The sideways drift leads back towards the centre at half the starting distance per second,
    // while the upward part ignores the direction and lies between 3 and 5.
    const D3DXVECTOR3 drift(-0.5f * distance * direction.x, rise, -0.5f * distance * direction.z);
    SpawnSmokePuffTrio(position + distance * direction, WithAlpha(grey, opacity), puffScale, &drift,
                       0.0, speed);
    use_color_a = !use_color_a;
  }
  return elapsed < 1.0 / speed;
}

bool SpawnSmokeEmitter(const D3DXVECTOR3& position, uint32_t color, float scale, const D3DXVECTOR3* velocity,
                       double startElapsed) {
  auto* smoke = new CSmoke(position + D3DXVECTOR3(0.0f, 0.25f * scale, 0.0f), scale, color, velocity, 0.015, 1.0f,
                           0.0f);
  // Starting at 0.4 leaves 0.2 s of the run, with the ring already at two thirds of its final
  // radius.
  smoke->elapsed = startElapsed;
  return true;
}

void SpawnShortSmokeEmitter(const D3DXVECTOR3& position, uint32_t color, float scale) {
  auto* smoke = new CSmoke(position, scale, color, nullptr, 0.012, 1.0f, 0.0f);
  smoke->elapsed = 0.2;
}

namespace {

CEffect* LaunchDriftingSmoke(const SEffectRequest& request) {
  const D3DXVECTOR3 velocity(request.param1.AsFloat(), 0.0f, 0.0f);
  SpawnSmokeEmitter(request.position, 0xA0F0F0F0, request.scale, &velocity, 0.4);
  return nullptr;
}

CEffect* LaunchRingSmoke(const SEffectRequest& request) {
  SpawnCylinderWave(request.position + D3DXVECTOR3(0.0f, 0.3f, 0.0f), 0xA06464C8, 3.0f * request.scale, 0xC8C85032,
                    1.0f, 0.7);
  SpawnShortSmokeEmitter(request.position + D3DXVECTOR3(0.0f, 3.0f, 0.0f), 0xA0C8C8C8, request.scale);
  PlayArmSound(request.id, "sb006");
  return nullptr;
}

}  // namespace

bool RegisterSmokeEmitterArms(CEffectArmTable& table) {
  bool registered = table.Register(140, LaunchDriftingSmoke);
  // Register stands before the && so that 580 is still registered when 140 has failed.
  registered = table.Register(580, LaunchRingSmoke) && registered;
  return registered;
}

}  // namespace efEffect
